#pragma once
// The relay's one step that a lounge spread over several machines would hand
// to a message bus: put a message in front of every member. Everything above
// it builds a message once and calls this; only the local member table knows
// the connections.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace qvl::lounge {

// A message built once, with its terminator; every member's queue holds a
// reference to it. The count is plain, not atomic: buffers are made, shared
// and let go only on the relay's one thread, and an atomic count, one cache
// line that every member's queue touches, was a tenth of the relay's time.
class Buffer {
public:
    Buffer() = default;
    static Buffer make(std::string bytes)
    {
        Buffer b;
        b.p_ = new Shared{std::move(bytes)};
        return b;
    }
    Buffer(const Buffer &o) noexcept : p_(o.p_)
    {
        if (p_)
            ++p_->refs;
    }
    Buffer(Buffer &&o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Buffer &operator=(Buffer o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Buffer() { reset(); }

    void reset() noexcept
    {
        if (p_ && --p_->refs == 0)
            delete p_;
        p_ = nullptr;
    }
    const std::string &operator*() const { return p_->bytes; }
    const std::string *operator->() const { return &p_->bytes; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const Buffer &a, const Buffer &b) { return a.p_ == b.p_; }

private:
    struct Shared {
        const std::string bytes;
        std::size_t refs = 1;
    };
    Shared *p_ = nullptr;
};

class Delivery {
public:
    virtual ~Delivery() = default;
    // Queues message to every logged-in member, save the connection named by
    // except (0: none).
    virtual void toEveryMember(const Buffer &message, std::uint64_t except = 0) = 0;
    // The same for a notice that may wait a little for a write that carries
    // it (members coming and going).
    virtual void announceToEveryMember(const Buffer &notice, std::uint64_t except = 0) = 0;
};

} // namespace qvl::lounge
