// A small SMTP sink for the benchmarks: it answers every command from a fixed
// script and throws the message data away, so that the side being measured is the
// sender, not the sink. Postfix's smtp-sink parses and logs more and tops out near
// the rates the senders reach with large messages; this one only looks for the
// end of the data, with memmem over large reads, one thread per connection.
//
//   postrider_bench_sink <127.0.0.1:port>
//
// It listens on 127.0.0.1 only, says "ready" on its standard output once it does,
// and runs until it is stopped. Run it on cores of its own (taskset), apart from
// the sender's.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr char Greeting[] = "220 bench-sink ESMTP\r\n";
// The extensions smtp-sink offers by default that change what a client sends.
constexpr char EhloReply[] = "250-bench-sink\r\n250-PIPELINING\r\n250-8BITMIME\r\n"
                             "250-ENHANCEDSTATUSCODES\r\n250 DSN\r\n";
constexpr char HeloReply[] = "250 bench-sink\r\n";
constexpr char OkReply[] = "250 2.0.0 Ok\r\n";
constexpr char DataReply[] = "354 End data with <CR><LF>.<CR><LF>\r\n";
constexpr char QueuedReply[] = "250 2.0.0 Ok: queued\r\n";
constexpr char QuitReply[] = "221 2.0.0 Bye\r\n";

bool writeAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool startsWithWord(const char *line, size_t length, const char *word)
{
    const size_t n = std::strlen(word);
    return length >= n && ::strncasecmp(line, word, n) == 0;
}

// One connection: commands line by line (several may come in one read when the
// client pipelines), the replies of one read written together.
void serve(int fd)
{
    const int one = 1;
    constexpr size_t BufferSize = 1 << 20;
    std::string buffer(BufferSize, '\0');
    std::string pending;     // a command line not yet ended
    std::string replies;
    bool inData = false;
    // The last bytes of the data seen so far, for an end mark split across reads;
    // the data starts as if after a line end, so that an empty message ends too.
    char tail[4] = {'\0', '\0', '\r', '\n'};
    if (!writeAll(fd, Greeting)) {
        ::close(fd);
        return;
    }
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Acknowledge at once, every time (the kernel drops the flag again): a
        // sender whose last small segment waits for an ACK under Nagle's rule would
        // otherwise wait out our delayed ACK at the end of every message, and a
        // sink that reads large blocks sends few window updates to make up for it.
        ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
        const char *at = buffer.data();
        const char *end = at + n;
        bool quit = false;
        while (at < end && !quit) {
            if (inData) {
                // An end mark across the boundary: the kept tail and the new bytes.
                char joined[8];
                const size_t head = std::min<size_t>(4, size_t(end - at));
                std::memcpy(joined, tail, 4);
                std::memcpy(joined + 4, at, head);
                const char *found = nullptr;
                // The mark is longer than the tail: a match here ends in the new bytes.
                if (const void *mark = ::memmem(joined, 4 + head, "\r\n.\r\n", 5))
                    found = at + (static_cast<const char *>(mark) - joined + 5 - 4);
                if (!found) {
                    const void *mark = ::memmem(at, size_t(end - at), "\r\n.\r\n", 5);
                    if (mark)
                        found = static_cast<const char *>(mark) + 5;
                }
                if (!found) {
                    // Keep the last four bytes (fewer read: shift the old ones in).
                    const size_t got = size_t(end - at);
                    if (got >= 4) {
                        std::memcpy(tail, end - 4, 4);
                    } else {
                        std::memmove(tail, tail + got, 4 - got);
                        std::memcpy(tail + 4 - got, at, got);
                    }
                    at = end;
                    break;
                }
                at = found;
                inData = false;
                replies += QueuedReply;
                continue;
            }
            const char *lineEnd = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
            if (!lineEnd) {
                pending.append(at, size_t(end - at));
                if (pending.size() > 4096)
                    quit = true;   // not a command line: give up on this peer
                at = end;
                break;
            }
            std::string lineHolder;
            const char *line = at;
            size_t length = size_t(lineEnd - at);
            if (!pending.empty()) {
                lineHolder = pending + std::string(at, length);
                pending.clear();
                line = lineHolder.data();
                length = lineHolder.size();
            }
            at = lineEnd + 1;
            if (startsWithWord(line, length, "EHLO")) {
                replies += EhloReply;
            } else if (startsWithWord(line, length, "HELO")) {
                replies += HeloReply;
            } else if (startsWithWord(line, length, "DATA")) {
                replies += DataReply;
                inData = true;
                std::memcpy(tail, "\0\0\r\n", 4);
            } else if (startsWithWord(line, length, "QUIT")) {
                replies += QuitReply;
                quit = true;
            } else {
                replies += OkReply;   // MAIL, RCPT, RSET, NOOP and anything else
            }
        }
        if (!replies.empty()) {
            if (!writeAll(fd, replies))
                break;
            replies.clear();
        }
        if (quit)
            break;
    }
    ::close(fd);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || std::strncmp(argv[1], "127.0.0.1:", 10) != 0) {
        std::fprintf(stderr, "usage: %s 127.0.0.1:<port>\n", argv[0]);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const int port = std::atoi(argv[1] + 10);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) {
        std::perror("socket");
        return 1;
    }
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 256) != 0) {
        std::perror("bind/listen");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            std::perror("accept");
            return 1;
        }
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::thread(serve, fd).detach();
    }
}
