/*
 * Builds the simulated clients' wire traffic and reads their reply streams: lounge login lines,
 * status records and timestamped data messages, plus Redis commands framed in RESP.
 * Connection::open connects, sends the subclass's greeting and starts read. Each read handler
 * passes the new bytes to the subclass's consume and keeps any unfinished message in in_ for the
 * next read. send queues strings in out_, and write gathers up to 64 of them into one async_write,
 * so only one write is outstanding at a time. arrived parses the trailer that dataMessage appends,
 * records latency and completes slots of the sequence ring in the shared Run.
 */
#include "clients.h"

#include <asio/connect.hpp>
#include <asio/write.hpp>

#include <charconv>
#include <cstring>

namespace qvl::load {

namespace {

constexpr char kSoh = '\x01';
constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';
constexpr std::string_view kTerminator = "\n\n";
constexpr std::string_view kCreator = "ffff";
constexpr std::string_view kChannel = "c";

// Parses leading decimal digits. from_chars leaves v untouched on failure or overflow, so an
// empty, non-numeric or too long field reads as 0, and anything after the digits is ignored.
std::uint64_t toNumber(std::string_view s)
{
    std::uint64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// RESP bulk string: "$", the byte length, CRLF, the bytes, CRLF; "c" becomes "$1\r\nc\r\n".
std::string bulk(std::string_view s)
{
    std::string r = "$" + std::to_string(s.size()) + "\r\n";
    r.append(s).append("\r\n");
    return r;
}

// A RESP array of bulk strings, the form a Redis command takes: {"PING"} becomes
// "*1\r\n$4\r\nPING\r\n".
std::string command(std::initializer_list<std::string_view> words)
{
    std::string r = "*" + std::to_string(words.size()) + "\r\n";
    for (auto w : words)
        r += bulk(w);
    return r;
}

// One RESP value at the front of bytes: its length, or 0 when it is not all
// there yet. Bulk strings of a top-level array land in parts (up to three).
std::size_t respValue(std::string_view bytes, std::string_view *parts, std::size_t &count, bool top)
{
    // Every RESP header line ends in CRLF. Without one nothing can be decided yet, so 0 tells the
    // caller to wait for more bytes.
    const std::size_t eol = bytes.find("\r\n");
    if (eol == std::string_view::npos)
        return 0;
    const char type = bytes[0];
    const std::string_view line = bytes.substr(1, eol - 1);
    // used counts the type byte, the header line and its CRLF.
    std::size_t used = eol + 2;
    if (type == '$') {
        // A null bulk string has no body, so only its header is consumed and nothing is added to
        // parts.
        if (line == "-1")
            return used;
        const std::size_t n = toNumber(line);
        // The body and its CRLF must both have arrived: "$5\r\nhello\r\n" needs 4 + 5 + 2 = 11
        // bytes.
        if (bytes.size() < used + n + 2)
            return 0;
        // Only elements of an array are recorded, so a bare bulk reply is skipped. Elements past
        // the third are consumed but dropped.
        if (!top && count < 3)
            parts[count++] = bytes.substr(used, n);
        return used + n + 2;
    }
    // The elements are read in turn. If any one is incomplete, the whole array reports 0, and the
    // caller retries later from the array's start.
    if (type == '*' && top) {
        const std::size_t n = toNumber(line);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = respValue(bytes.substr(used), parts, count, false);
            if (k == 0)
                return 0;
            used += k;
        }
        return used;
    }
    // Integer elements are recorded as well, such as the count that ends a subscribe reply.
    if (!top && count < 3 && type == ':')
        parts[count++] = line;
    return used; // +simple, -error, :integer
}

} // namespace

// The trailer is formatted first so the padding can bring the whole text to exactly size bytes.
// Example: "CHT\x02redis" plus STX is 10 bytes; with a 20-byte trailer and size 64, 34 'x' are
// added. Text already longer than size gets no padding.
std::string dataMessage(std::string_view tagAndFields, std::uint64_t seq, std::size_t size)
{
    std::string d(tagAndFields);
    d.push_back(kStx);
    // 48 bytes fit the STX, '@', '.', two 20-digit numbers and snprintf's terminating null.
    char trailer[48];
    const int n = std::snprintf(trailer, sizeof trailer, "%c@%llu.%llu", kStx, static_cast<unsigned long long>(seq),
                                static_cast<unsigned long long>(nowNs()));
    if (d.size() + static_cast<std::size_t>(n) < size)
        d.append(size - d.size() - static_cast<std::size_t>(n), 'x');
    d.append(trailer, static_cast<std::size_t>(n));
    return d;
}

bool arrived(Run &run, Stats &stats, std::string_view data)
{
    // The trailer starts at the last STX. Padding is 'x' and the numbers are digits, so no STX
    // follows it in a message from dataMessage. Anything without '@' there counts as foreign.
    const std::size_t at = data.rfind(kStx);
    if (at == std::string_view::npos || at + 1 >= data.size() || data[at + 1] != '@') {
        ++stats.foreign;
        return false;
    }
    const std::string_view t = data.substr(at + 2);
    const std::size_t dot = t.find('.');
    // A trailer without its dot is dropped, and it is not counted as foreign either.
    if (dot == std::string_view::npos)
        return false;
    const std::uint64_t seq = toNumber(t.substr(0, dot));
    const std::uint64_t sent = toNumber(t.substr(dot + 1));
    const std::uint64_t now = nowNs();
    // A negative difference is clamped to 0 because histogram values are unsigned.
    stats.latency.add(now > sent ? now - sent : 0);
    stats.deliveries.fetch_add(1, std::memory_order_relaxed);
    const std::uint32_t receivers = run.receivers.load(std::memory_order_relaxed);
    // The ring slot is seq masked by kRing - 1, which works because kRing is a power of two. The
    // receiver whose increment brings the count to receivers completes the message. While
    // receivers is 0, nothing goes into the ring.
    if (receivers != 0 && run.arrivals[seq & (Run::kRing - 1)].fetch_add(1, std::memory_order_relaxed) + 1 == receivers)
        run.completed.fetch_add(1, std::memory_order_relaxed);
    // measureFrom starts at ~0, so no message counts as measured until the driver lowers it.
    return seq >= run.measureFrom.load(std::memory_order_relaxed);
}

void Connection::open()
{
    // openedNs_ is where the login latency that becameMember records begins.
    openedNs_ = nowNs();
    state_ = State::Connecting;
    // The handler holds a shared_ptr, so the object outlives leave() until the handler runs. A
    // state of Gone means leave has already closed the socket.
    socket_.async_connect(run_.server, [self = shared_from_this()](asio::error_code ec) {
        if (self->state_ == State::Gone)
            return;
        if (ec) {
            self->state_ = State::Gone;
            self->run_.closedByServer.fetch_add(1);
            return;
        }
        asio::error_code ignored;
        // Disables Nagle so small messages are not held back to coalesce. A failure to set the
        // option is ignored.
        self->socket_.set_option(tcp::no_delay(true), ignored);
        self->state_ = State::LoggingIn;
        self->send(self->greeting());
        self->read();
    });
}

void Connection::leave()
{
    if (state_ == State::Gone)
        return;
    // loggedIn counts only Member connections, so only they decrement it.
    if (state_ == State::Member)
        run_.loggedIn.fetch_sub(1);
    // onLeave runs before the socket closes, so a member's ID is marked as left by us before the
    // server can announce its leaving.
    onLeave();
    state_ = State::Gone;
    asio::error_code ec;
    socket_.close(ec);
}

void Connection::becameMember()
{
    state_ = State::Member;
    joinedNs = nowNs();
    // Login latency runs from open() to this point.
    worker_.stats.login.add(joinedNs - openedNs_);
    run_.loggedIn.fetch_add(1);
    run_.lastLoginNs.store(joinedNs);
}

void Connection::send(std::string bytes)
{
    // Once the connection is Gone, bytes are dropped. Otherwise a write starts only when none is
    // in flight, which keeps the strings in order.
    if (state_ == State::Gone)
        return;
    out_.push_back(std::move(bytes));
    if (!writing_)
        write();
}

void Connection::write()
{
    gather_.clear();
    for (const auto &s : out_) {
        // At most 64 buffers go into one gather write.
        if (gather_.size() == 64)
            break;
        gather_.push_back(asio::buffer(s));
    }
    // inFlight_ records how many strings to pop, since send may append more while the write runs.
    // The buffers point into out_'s strings, which a deque keeps in place when elements are pushed
    // at the back.
    inFlight_ = gather_.size();
    if (inFlight_ == 0)
        return;
    writing_ = true;
    asio::async_write(socket_, gather_, [self = shared_from_this()](asio::error_code ec, std::size_t) {
        self->writing_ = false;
        // On an error, or after leave, the queue is left as it is and writing stops.
        if (ec || self->state_ == State::Gone)
            return;
        for (std::size_t i = 0; i < self->inFlight_; ++i)
            self->out_.pop_front();
        self->write();
    });
}

void Connection::read()
{
    socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](asio::error_code ec, std::size_t n) {
        if (self->state_ == State::Gone)
            return;
        if (ec) {
            // A server close or socket error counts in closedByServer and undoes a member's
            // loggedIn count.
            if (self->state_ == State::Member)
                self->run_.loggedIn.fetch_sub(1);
            self->state_ = State::Gone;
            self->run_.closedByServer.fetch_add(1);
            return;
        }
        self->worker_.stats.bytes.fetch_add(n, std::memory_order_relaxed);
        std::string_view fresh(self->chunk_.data(), n);
        std::size_t used;
        if (self->in_.empty()) {
            // Most reads hold whole messages: handle them in place.
            used = self->consume(fresh);
            // Only the unfinished tail of the new bytes is copied into in_.
            if (used < n)
                self->in_.assign(fresh.substr(used));
        } else {
            // New bytes join the waiting ones, so a message split across reads is parsed whole.
            // Only the bytes consume used are erased.
            self->in_.append(fresh);
            used = self->consume(self->in_);
            self->in_.erase(0, used);
        }
        // Reading stops once consume or leave has made the connection Gone.
        if (self->state_ != State::Gone)
            self->read();
    });
}

std::string statusRecord(int board, int state, std::string_view opponent, std::string_view session)
{
    // The record has seven fields, each ending in SOH: board, state, opponent, session, then three
    // "0" fields.
    std::string s = std::to_string(board);
    s.push_back(kSoh);
    s.append(std::to_string(state)).push_back(kSoh);
    s.append(opponent).push_back(kSoh);
    s.append(session).push_back(kSoh);
    for (int i = 0; i < 3; ++i)
        s.append("0").push_back(kSoh);
    return s;
}

LoungeMember::LoungeMember(Run &run, Worker &worker, int index) : Connection(run, worker)
{
    // color_ is 100000000 plus index mod 900000000, so it always has nine digits. The status board
    // is index mod 20.
    name_ = "load" + std::to_string(index);
    color_ = std::to_string(100000000 + index % 900000000);
    status_ = statusRecord(index % 20, 0, "", "");
}

std::string loginLine(std::string_view name, std::string_view appId, std::string_view color)
{
    // The fields are separated by ETX up to "Tload", then by tabs. The line ends with the
    // terminator.
    std::string line = "M210";
    line.append(kCreator).append(name).push_back(kEtx);
    line.append(appId).push_back(kEtx);
    line.append("Linux").push_back(kEtx);
    line.append("00aa").push_back(kEtx);
    line.append("Tload");
    line.append("\t").append(color).append("\t0\t0").append(kTerminator);
    return line;
}

int clientIdOfMSOK(std::string_view p)
{
    // server ID TAB client ID TAB ranking port TAB text
    const std::size_t a = p.find('\t');
    // b is searched only when a was found, so a missing tab yields npos and a result of 0.
    const std::size_t b = a == std::string_view::npos ? a : p.find('\t', a + 1);
    if (b == std::string_view::npos)
        return 0;
    // Returns the second field: "1\t42\trest" gives 42.
    return static_cast<int>(toNumber(p.substr(a + 1, b - a - 1)));
}

std::string LoungeMember::greeting()
{
    // The app ID is "Rload" followed by the object's address mod 100000000.
    return loginLine(name_, "Rload" + std::to_string(reinterpret_cast<std::uintptr_t>(this) % 100000000), color_);
}

std::size_t LoungeMember::consume(std::string_view bytes)
{
    // Handles each message that ends in the terminator and returns the offset just past the last
    // one, so a partial tail stays buffered. Once Gone, it claims every byte so nothing is kept.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find(kTerminator, start);
        if (end == std::string_view::npos)
            return start;
        handle(bytes.substr(start, end - start));
        start = end + kTerminator.size();
        if (state_ == State::Gone)
            return bytes.size();
    }
}

void LoungeMember::handle(std::string_view m)
{
    // Messages shorter than a four-character code are ignored.
    if (m.size() < 4)
        return;
    const std::string_view code = m.substr(0, 4);
    const std::string_view p = m.substr(4);
    if (code == "MSDD") {
        // counted rises only for messages at or past measureFrom.
        if (arrived(run_, worker_.stats, p))
            ++counted;
    } else if (code == "MSMM") {
        ++lists_;
        ++worker_.stats.lists;
        // listBytes also counts the two terminator bytes.
        worker_.stats.listBytes += m.size() + 2;
        if (run_.keepLists)
            lastList_.assign(m);
    } else if (code == "MSLI") {
        ++worker_.stats.joins;
    } else if (code == "MSLO") {
        ++worker_.stats.leaves;
        // server ID TAB client ID TAB name
        const std::size_t a = p.find('\t');
        const std::size_t b = a == std::string_view::npos ? a : p.find('\t', a + 1);
        if (b != std::string_view::npos) {
            const std::uint64_t id = toNumber(p.substr(a + 1, b - a - 1));
            // An MSLO for an ID outside the table, or one this program did not mark as left,
            // counts as a drop.
            if (id >= Run::kMaxClientIds || !run_.leftByUs[id].load())
                ++worker_.stats.dropped;
        }
    } else if (code == "MSOK") {
        const int id = clientIdOfMSOK(p);
        // An MSOK without a client ID is ignored, and the connection stays in LoggingIn.
        if (id == 0)
            return;
        serverId_ = static_cast<int>(toNumber(p.substr(0, p.find('\t'))));
        clientId_ = id;
        std::string rename = "MCRN" + name_;
        rename.append(1, kStx).append(color_).append(kTerminator);
        // The status record and the rename are queued before becameMember, because sendData and
        // sendStatus do nothing until the state is Member.
        send("MCPR" + status_ + std::string(kTerminator));
        send(std::move(rename));
        becameMember();
    } else if (code == "MSN0" || code == "MSN1") {
        ++worker_.stats.refusals;
    }
}

void LoungeMember::sendData(std::string_view tagAndFields, std::uint64_t seq)
{
    // The data is padded to run_.payloadBytes and is dropped unless the connection is logged in.
    if (state_ != State::Member)
        return;
    std::string m = "MCDD";
    m.append(kCreator).append(dataMessage(tagAndFields, seq, run_.payloadBytes)).append(kTerminator);
    send(std::move(m));
}

void LoungeMember::sendStatus(std::string status)
{
    if (state_ != State::Member)
        return;
    status_ = std::move(status);
    send("MCPR" + status_ + std::string(kTerminator));
}

void LoungeMember::onLeave()
{
    const int id = clientId_.load();
    // ID 0 means the connection never logged in. Only IDs inside the table are recorded.
    if (id > 0 && static_cast<std::size_t>(id) < Run::kMaxClientIds)
        run_.leftByUs[id].store(true);
}

// Subscribes to the single channel. The subscribe confirmation in consume makes the subscriber a
// member.
std::string RedisSubscriber::greeting() { return command({"SUBSCRIBE", kChannel}); }

std::size_t RedisSubscriber::consume(std::string_view bytes)
{
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::string_view parts[3];
        std::size_t count = 0;
        // parts is filled only from the elements of a top-level array.
        const std::size_t n = respValue(bytes.substr(start), parts, count, true);
        if (n == 0)
            break;
        start += n;
        // A pushed message is ["message", channel, payload], and its payload's trailer is parsed.
        // The first subscribe reply makes the subscriber a member. A reply whose type byte is '-'
        // is an error and counts as a refusal.
        if (count == 3 && parts[0] == "message") {
            if (arrived(run_, worker_.stats, parts[2]))
                ++counted;
        } else if (count >= 1 && parts[0] == "subscribe" && state_ != State::Member)
            becameMember();
        else if (bytes[start - n] == '-')
            ++worker_.stats.refusals;
    }
    return start;
}

// The simple-string reply to PING makes the publisher ready.
std::string RedisPublisher::greeting() { return command({"PING"}); }

std::size_t RedisPublisher::consume(std::string_view bytes)
{
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::string_view parts[3];
        std::size_t count = 0;
        const std::size_t n = respValue(bytes.substr(start), parts, count, true);
        if (n == 0)
            break;
        // Errors count as refusals. The first simple-string reply makes the publisher a member,
        // and other replies, such as PUBLISH's integer count, are dropped.
        if (bytes[start] == '-')
            ++worker_.stats.refusals;
        else if (state_ != State::Member && bytes[start] == '+')
            state_ = State::Member;
        start += n;
    }
    return start;
}

void RedisPublisher::publish(std::uint64_t seq)
{
    if (state_ != State::Member)
        return;
    // dataMessage pads the payload first, then the command wraps it as PUBLISH on the channel.
    const std::string d = dataMessage("CHT\x02redis", seq, run_.payloadBytes);
    send(command({"PUBLISH", kChannel, d}));
}

} // namespace qvl::load
