/*
 * Runs a Python SMTP server as a child process and reads back what it stored in its temporary
 * folder, and opens loopback sockets that are free or never answer. The child's stdin is a pipe
 * held open until destruction, and its first stdout line names the port. Each received mail comes
 * back as a numbered pair of files.
 */
#include "support/smtpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace corvane::test {
namespace {

// Reads one byte at a time up to a newline or end of input and drops the newline, so nothing past
// the first line is taken from the pipe.
std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

}  // namespace

SmtpTestServer::SmtpTestServer(const Options& options) {
    std::vector<std::string> args = {"/usr/bin/python3", CORVANE_SMTP_SERVER_SCRIPT,
                                     m_folder.path()};
    if (!options.user.empty()) {
        args.insert(args.end(), {"--user", options.user, "--password", options.password});
    }
    if (options.requireAuth) args.push_back("--require-auth");
    if (options.tls != Options::Tls::None) {
        const char* mode = options.tls == Options::Tls::StartTls   ? "starttls"
                           : options.tls == Options::Tls::Implicit ? "implicit"
                                                                   : "refuse";
        args.insert(args.end(),
                    {"--tls", mode, "--cert", options.certificate, "--key", options.key});
    }
    if (options.port != 0) args.insert(args.end(), {"--port", std::to_string(options.port)});
    std::vector<char*> argv;
    // argv points into args, which must outlive posix_spawn.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets input's read end as stdin and output's write end as stdout, and closes the
    // ends it does not use, so closing m_input here gives it end of input.
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closing the child's ends here lets ReadLine see end of file if the child dies, instead of
    // waiting forever.
    close(input[0]);
    close(output[1]);
    m_input = input[1];
    if (spawned != 0) {
        close(output[0]);
        m_pid = -1;
        throw std::runtime_error("cannot start the SMTP test server");
    }
    const std::string line = ReadLine(output[0]);
    close(output[0]);
    // Any first line other than "PORT <n>", an empty one included, is reported; "PORT 40123" gives
    // port 40123.
    if (line.rfind("PORT ", 0) != 0) throw std::runtime_error("SMTP test server: " + line);
    m_port = std::stoi(line.substr(5));
}

SmtpTestServer::~SmtpTestServer() {
    if (m_input >= 0) close(m_input);  // the server ends when its input closes
    if (m_pid <= 0) return;
    // Waits up to 100 × 50 ms, about 5 s, for the server to exit, then kills and reaps it.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

std::vector<ReceivedMail> SmtpTestServer::mails() const {
    std::vector<ReceivedMail> mails;
    // Mails are numbered from 1, and the first missing or empty mail-<n>.txt ends the list.
    for (int n = 1;; ++n) {
        const std::string base = m_folder / ("mail-" + std::to_string(n));
        const std::string text = ReadFile(base + ".txt");
        if (text.empty()) break;
        ReceivedMail mail;
        mail.raw = ReadFile(base + ".eml");
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line) && line != "BODY") {
            if (line.rfind("FROM ", 0) == 0) mail.from = line.substr(5);
            if (line.rfind("RCPT ", 0) == 0) mail.recipients.push_back(line.substr(5));
            if (line.rfind("AUTH ", 0) == 0) mail.auth = line.substr(5);
            if (line.rfind("TLS ", 0) == 0) mail.tls = line.substr(4) == "yes";
        }
        // tellg stands just past the BODY line, so the body is everything after it.
        mail.body = text.substr(static_cast<size_t>(in.tellg()));
        mails.push_back(std::move(mail));
    }
    return mails;
}

std::string SmtpTestServer::plainLogins() const {
    return ReadFile(m_folder / "plain-logins");
}

std::string TlsTestFolder(std::string& why) {
    const char* folder = std::getenv("CORVANE_TEST_TLS");
    const char* skip = std::getenv("CORVANE_TEST_TLS_SKIP");
    // An empty or unset folder, or a non-empty skip variable, gives an empty result; the skip
    // message is that variable's own text.
    if (!folder || !*folder) {
        why =
            "TLS is tested only when the test runs through tests/support/with_test_ca.sh "
            "(ctest does that)";
        return {};
    }
    if (skip && *skip) {
        why = skip;
        return {};
    }
    return folder;
}

int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the system pick a free port, read back by getsockname; closing at once leaves it
    // free but unused.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

SilentServer::SilentServer() {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Connections complete in the backlog of 4, but nothing accepts or writes, so peers connect
    // and hear nothing.
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_fd, 4) != 0 ||
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot open a listening socket");
    m_port = ntohs(address.sin_port);
}

SilentServer::~SilentServer() {
    close(m_fd);
}

}  // namespace corvane::test
