#pragma once
// Latencies in nanoseconds, in log-linear buckets (32 per power of two, so a
// quantile is within about 3 %): adding is one shift and one increment, and
// two histograms merge by adding their counts.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace qvl::load {

class Histogram {
public:
    void add(std::uint64_t v)
    {
        ++counts_[index(v)];
        ++total_;
        max_ = std::max(max_, v);
    }
    void merge(const Histogram &o)
    {
        for (std::size_t i = 0; i < counts_.size(); ++i)
            counts_[i] += o.counts_[i];
        total_ += o.total_;
        max_ = std::max(max_, o.max_);
    }
    void clear() { *this = Histogram{}; }
    std::uint64_t total() const { return total_; }
    std::uint64_t max() const { return max_; }
    // The smallest bucket value at or below which a share q of the values lie.
    std::uint64_t quantile(double q) const
    {
        if (total_ == 0)
            return 0;
        const auto want = static_cast<std::uint64_t>(q * static_cast<double>(total_ - 1)) + 1;
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < counts_.size(); ++i) {
            seen += counts_[i];
            if (seen >= want)
                return std::min(upper(i), max_);
        }
        return max_;
    }

private:
    static constexpr int kSubBits = 5;
    static constexpr std::size_t kBuckets = (64 - kSubBits + 1) << kSubBits;

    static std::size_t index(std::uint64_t v)
    {
        if (v < (1u << kSubBits))
            return static_cast<std::size_t>(v);
        const int e = 63 - std::countl_zero(v);
        const auto sub = static_cast<std::size_t>((v >> (e - kSubBits)) & ((1u << kSubBits) - 1));
        return (static_cast<std::size_t>(e - kSubBits + 1) << kSubBits) + sub;
    }
    // The largest value that lands in bucket i.
    static std::uint64_t upper(std::size_t i)
    {
        if (i < (1u << kSubBits))
            return i;
        const int e = static_cast<int>(i >> kSubBits) + kSubBits - 1;
        const std::uint64_t sub = i & ((1u << kSubBits) - 1);
        return (((1ull << kSubBits) + sub + 1) << (e - kSubBits)) - 1;
    }

    std::array<std::uint64_t, kBuckets> counts_{};
    std::uint64_t total_ = 0;
    std::uint64_t max_ = 0;
};

} // namespace qvl::load
