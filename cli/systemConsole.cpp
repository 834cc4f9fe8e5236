#include "systemConsole.h"

#include <csignal>
#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include "nativePath.h"

#include <cwchar>
#include <fcntl.h>
#include <io.h>
#else
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <system_error>
#endif

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace sorvane::cli {

#ifdef _WIN32

std::vector<std::string> ProgramArguments(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8Of(std::u16string(argv[i], argv[i] + std::wcslen(argv[i]))));
    return arguments;
}

void KeepDescriptorBytes(int fileDescriptor)
{
    _setmode(fileDescriptor, _O_BINARY);
}

long WriteToDescriptor(int fileDescriptor, const char* data, std::size_t size)
{
    return _write(fileDescriptor, data, static_cast<unsigned>(size));
}

int CloseDescriptor(int fileDescriptor)
{
    return _close(fileDescriptor);
}

bool IsTerminal(int fileDescriptor)
{
    return _isatty(fileDescriptor) != 0;
}

bool TerminalErasesByEscapeSequence()
{
    return false;
}

void AllowManyOpenFiles() {}

#else

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

void KeepDescriptorBytes(int) {}

long WriteToDescriptor(int fileDescriptor, const char* data, std::size_t size)
{
    return ::write(fileDescriptor, data, size);
}

int CloseDescriptor(int fileDescriptor)
{
    return ::close(fileDescriptor);
}

bool IsTerminal(int fileDescriptor)
{
    return ::isatty(fileDescriptor) == 1;
}

bool TerminalErasesByEscapeSequence()
{
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

// A batch of pages holds two new files open per page: the more files may be
// open, the fewer syncs of the disk a long run needs.
void AllowManyOpenFiles()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        (void)::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

namespace {

sigset_t InterruptSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

void HoldInterrupts()
{
    const sigset_t signals = InterruptSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void WaitForInterrupt()
{
    const sigset_t signals = InterruptSignals();
    int taken = 0;
    ::sigwait(&signals, &taken);
}

// The browser gets the signals as a program started from the shell has
// them: none held back (HoldInterrupts), SIGPIPE not ignored
// (IgnoreLostReaderSignal).
std::string OpenInBrowser(const std::string& address)
{
    const char* chosen = std::getenv("BROWSER");
    std::string program = chosen != nullptr && *chosen != '\0' ? chosen : "xdg-open";
    std::string argument = address;
    char* const arguments[] = {program.data(), argument.data(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t browser = 0;
    const int error = ::posix_spawnp(&browser, program.c_str(), nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? "" : program + ": " + std::system_category().message(error);
}

#endif

void KeepStandardStreamBytes()
{
    for (const int standardStream : {0, 1, 2})
        KeepDescriptorBytes(standardStream);
}

// A run reads and frees the bytes of one page after another. glibc gives
// freed memory back to the system as soon as 128 KiB lie free at the top of
// its heap, and asks for it again for the next page: a system call and fresh
// zero-filled memory for every page, which made restore -r take three times
// as long. Blocks of up to 32 MiB now come from the heap, and up to 256 MiB
// freed at its top stay there; the run ends long before that matters.
void KeepFreedMemory()
{
#ifdef __GLIBC__
    (void)::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    (void)::mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

void IgnoreLostReaderSignal()
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

void RaiseLostReaderSignal()
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
#endif
}

}  // namespace sorvane::cli
