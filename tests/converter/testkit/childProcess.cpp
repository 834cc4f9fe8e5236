/*
 * Starts a test's program directly, with no shell. On Windows it builds one quoted command line
 * and calls CreateProcessW with inheritable output files; elsewhere it forks, makes the files
 * descriptors 1 and 2, changes folder and calls execv. StartedProgram keeps the process handle or
 * id together with ended_ and status_, so Wait, IsRunning and Kill share one record of whether the
 * program has been collected. Once ended_ is set, Wait returns the stored status without waiting
 * again. The destructor calls Wait, so destroying the object blocks until the program ends.
 */
#include "childProcess.h"

#include "nativePath.h"

#include <cerrno>
#include <stdexcept>

#ifdef _WIN32
#include "windowsApi.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace sorvane::testkit {
namespace {

#ifdef _WIN32
// One argument as the C runtime of the child splits its command line:
// quotes around it, a quote inside it escaped, and backslashes doubled only
// where a quote follows them.
std::string QuotedArgument(std::string_view argument)
{
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // A quote needs every backslash before it doubled, plus one more to escape the quote
        // itself; any other character keeps its backslashes unchanged. For example, a\"b becomes
        // a\\\"b inside the quotes.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    return quoted.append(2 * backslashes, '\\') + "\"";
}

HANDLE InheritableOutput(const std::filesystem::path& path)
{
    // The handle is made inheritable so the child can receive it when CreateProcessW is called
    // with inheritance on.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + path.string());
    return file;
}
#endif

}  // namespace

#ifdef _WIN32
const std::filesystem::path NullDevice = "NUL";

StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string_view>& arguments,
                               const std::filesystem::path& folder, const std::filesystem::path& out,
                               const std::filesystem::path& err)
{
    std::string commandLine = QuotedArgument(program);
    for (const std::string_view argument : arguments)
        commandLine += " " + QuotedArgument(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = InheritableOutput(out);
    startup.hStdError = InheritableOutput(err);
    PROCESS_INFORMATION child{};
    // The arguments are UTF-8, as the program takes them: they reach it in
    // UTF-16, every name whole.
    std::wstring wideCommandLine = NativePath(commandLine).native();
    // The TRUE argument passes the inheritable output handles to the child, and folder becomes the
    // child's working directory.
    const bool started = CreateProcessW(NativePath(program).c_str(), wideCommandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, folder.c_str(), &startup, &child);
    // The parent closes its copies right after the call, whether or not the start succeeded; a
    // started child keeps its own inherited copies.
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!started)
        throw std::runtime_error("cannot start " + program);
    // Only the process handle is kept; the thread handle is closed at once.
    CloseHandle(child.hThread);
    process_ = child.hProcess;
}

StartedProgram::~StartedProgram()
{
    Wait();
    CloseHandle(process_);
}

bool StartedProgram::IsRunning()
{
    // WAIT_TIMEOUT on a zero wait means the process has not ended yet; this path does not set
    // ended_.
    return !ended_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

void StartedProgram::Kill()
{
    if (!ended_)
        TerminateProcess(process_, 1);
}

int StartedProgram::Wait()
{
    if (ended_)
        return status_;
    WaitForSingleObject(process_, INFINITE);
    DWORD status = 0;
    // After Kill, the status read here is the 1 that TerminateProcess gave.
    GetExitCodeProcess(process_, &status);
    ended_ = true;
    return status_ = static_cast<int>(status);
}
#else
const std::filesystem::path NullDevice = "/dev/null";

StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string_view>& arguments,
                               const std::filesystem::path& folder, const std::filesystem::path& out,
                               const std::filesystem::path& err)
{
    // argv points into the strings of owned, so owned must outlive execv. The program itself is
    // argv[0], and the list ends with a null pointer.
    std::vector<std::string> owned{program};
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    process_ = ::fork();
    if (process_ < 0)
        throw std::runtime_error("cannot start " + program);
    if (process_ == 0) {
        // In the child, any failure to open, redirect or change folder exits with 127, as a failed
        // execv does, so the parent sees 127 as the status. _exit skips the atexit handlers and
        // stdio flushing copied from the parent.
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
}

StartedProgram::~StartedProgram()
{
    Wait();
}

void StartedProgram::Kill()
{
    if (!ended_)
        ::kill(process_, SIGKILL);
}

void StartedProgram::Interrupt()
{
    if (!ended_)
        ::kill(process_, SIGINT);
}

bool StartedProgram::IsRunning()
{
    if (ended_)
        return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs. Otherwise the status is
    // recorded, so a later Wait returns it without calling waitpid again.
    const pid_t done = ::waitpid(process_, &status, WNOHANG);
    if (done == 0)
        return true;
    Ended(done, status);
    return false;
}

int StartedProgram::Wait()
{
    if (ended_)
        return status_;
    int status = 0;
    pid_t done;
    // The wait is retried only when a signal interrupts it; any other failure reaches Ended with a
    // negative value.
    while ((done = ::waitpid(process_, &status, 0)) < 0 && errno == EINTR) {}
    Ended(done, status);
    return status_;
}

void StartedProgram::Ended(int waited, int status)
{
    ended_ = true;
    // A failed wait or an end by a signal gives -1; a normal exit gives its code, 0 to 255.
    status_ = waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

int RunProgram(const std::string& program, const std::vector<std::string_view>& arguments,
               const std::filesystem::path& folder, const std::filesystem::path& out, const std::filesystem::path& err)
{
    // The temporary is destroyed after Wait returns, and its destructor's Wait just returns the
    // stored status.
    return StartedProgram(program, arguments, folder, out, err).Wait();
}

}  // namespace sorvane::testkit
