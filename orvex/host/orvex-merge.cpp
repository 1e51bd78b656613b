// orvex-merge: runs a metadata update from the command line through libOrvex.so,
// the way an update wizard does: it loads the library, registers the installation,
// lists and selects its databases, merges the package with a progress bar and the
// log on the terminal, and aborts on Ctrl+C. The exit status is 0 when every
// selected database was updated, 1 when one failed, 2 for bad usage or a refused
// installation, 130 after an abort.
#include "orvex/Orvex.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The pointer types are taken from Orvex.h with decltype, so they follow its signatures without
// linking to the library. Once load has returned true every pointer is set; after false some may
// be null and must not be called.
struct Library {
    void* handle = nullptr;
    decltype(&kvSetHostDialogs) setHostDialogs = nullptr;
    decltype(&kvInitVar) initVar = nullptr;
    decltype(&kvRegisterAppDir) registerAppDir = nullptr;
    decltype(&kvGetDBCount) getDBCount = nullptr;
    decltype(&kvGetDBName) getDBName = nullptr;
    decltype(&kvGetDBIsSelected) getDBIsSelected = nullptr;
    decltype(&kvSetDBIsSelected) setDBIsSelected = nullptr;
    decltype(&kvMergeDb) mergeDb = nullptr;
    decltype(&kvDoUserAbort) doUserAbort = nullptr;
    decltype(&kvGetDBFailed) getDBFailed = nullptr;
    decltype(&WriteUpdateNo) writeUpdateNo = nullptr;
    decltype(&kvClearAppDir) clearAppDir = nullptr;
    decltype(&kvDeInitVar) deInitVar = nullptr;

    bool load(const std::string& path) {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "orvex-merge: %s\n", dlerror());
            return false;
        }
        bool ok = true;
        // A missing export clears ok but does not stop the binding, so one run names all the
        // exports that are lacking. decltype(fn) is a reference to the pointer, which is why the
        // reference is removed before the cast.
        auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
            if (!fn) {
                std::fprintf(stderr, "orvex-merge: the library lacks the export %s\n", name);
                ok = false;
            }
        };
        bind(setHostDialogs, "kvSetHostDialogs");
        bind(initVar, "kvInitVar");
        bind(registerAppDir, "kvRegisterAppDir");
        bind(getDBCount, "kvGetDBCount");
        bind(getDBName, "kvGetDBName");
        bind(getDBIsSelected, "kvGetDBIsSelected");
        bind(setDBIsSelected, "kvSetDBIsSelected");
        bind(mergeDb, "kvMergeDb");
        bind(doUserAbort, "kvDoUserAbort");
        bind(getDBFailed, "kvGetDBFailed");
        bind(writeUpdateNo, "WriteUpdateNo");
        bind(clearAppDir, "kvClearAppDir");
        bind(deInitVar, "kvDeInitVar");
        return ok;
    }
};

std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_running{false};
// Guards the terminal and the state of the bar, because callbacks arrive on the library's worker
// thread while main clears the bar too. It is not recursive, so clearBar takes no lock itself and
// expects its caller to hold it.
std::mutex g_terminal;
bool g_barShown = false;
int g_lastPercent = -1;
bool g_showBar = true;

// Little is permitted inside a signal handler, so it just sets the flag; the waiting loop in main
// polls it every 50 ms and makes the library call on the main thread.
void onSignal(int) {
    g_interrupted = true;
}

void clearBar() {
    if (g_barShown) std::fputs("\r\033[K", stderr);
    g_barShown = false;
}

void appendLine(void*, const char* line) {
    std::lock_guard<std::mutex> lock(g_terminal);
    clearBar();
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void setPosition(void*, int position) {
    if (!g_showBar) return;
    std::lock_guard<std::mutex> lock(g_terminal);
    // The range 0..65535 is scaled to percent in 64 bits and rounded down: 32768 gives 50 and so
    // 20 of the 40 characters, 65535 gives 100 and fills the bar. A phase without steps (-1) shows
    // 0.
    const int percent = position < 0 ? 0 : int(position * 100LL / 65535);
    // An unchanged percentage is drawn again only when clearBar has removed the bar, so many small
    // steps do not flood the terminal.
    if (percent == g_lastPercent && g_barShown) return;
    g_lastPercent = percent;
    const int filled = percent * 40 / 100;
    std::fprintf(stderr, "\r[%s%s] %3d %%", std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(40 - filled), '.').c_str(), percent);
    g_barShown = true;
}

void setEnabled(void*, int enabled) {
    g_running = enabled == 0;
}

void information(void*, const char* text) {
    std::lock_guard<std::mutex> lock(g_terminal);
    clearBar();
    std::fprintf(stderr, "%s\n", text);
}

// Only Ctrl+C asks the library to abort, so the question is answered Yes.
int question(void*, const char* text) {
    std::lock_guard<std::mutex> lock(g_terminal);
    clearBar();
    std::fprintf(stderr, "%s Ano\n", text);
    return 1;
}

void usage() {
    std::fputs("Usage: orvex-merge --install <folder> --update <number> [--package <folder>] [--list]\n"
               "                   [--select all|<n>[,<n>...]] [--kind 0|1|3] [--keep-language-files]\n"
               "                   [--progress] [--library <libOrvex.so>]\n"
               "  --install   the installation folder (the program and its DB.ini)\n"
               "  --update    the number of the update the package carries\n"
               "  --package   the folder of the update package (ArbelMerger.dat/.sql, ModInfo.dat)\n"
               "  --list      list the installation's databases and stop\n"
               "  --select    the databases to update, by their listed numbers (default: all)\n"
               "  --progress  draw the progress bar also when standard error is no terminal\n",
               stderr);
}

std::string defaultLibrary() {
    char exe[4096];
    // readlink writes no terminating zero, so one byte is kept free for it. For
    // /opt/x/bin/orvex-merge the folders tried are /opt/x/bin, /opt/x/lib and /opt/x, and the
    // first readable file wins; otherwise the path compiled in is used.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        std::string dir(exe);
        dir = dir.substr(0, dir.rfind('/'));
        for (const char* rel : {"/libOrvex.so", "/../lib/libOrvex.so", "/../libOrvex.so"})
            if (access((dir + rel).c_str(), R_OK) == 0) return dir + rel;
    }
    return KV_ORVEX_BUILD_LIBRARY;
}

} // namespace

int main(int argc, char** argv) {
    std::string install, package, select = "all", library = defaultLibrary();
    long update = -1;
    int kind = 0;
    bool list = false, keepLanguageFiles = false, progress = isatty(STDERR_FILENO) != 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i past it, so the loop does not read it as
        // an option. An option at the end without its value exits with status 2, before the
        // library is loaded.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--install")
            install = value();
        else if (a == "--package")
            package = value();
        else if (a == "--update")
            update = std::strtol(value().c_str(), nullptr, 10);
        else if (a == "--select")
            select = value();
        else if (a == "--kind")
            kind = std::atoi(value().c_str());
        else if (a == "--library")
            library = value();
        else if (a == "--list")
            list = true;
        else if (a == "--keep-language-files")
            keepLanguageFiles = true;
        else if (a == "--progress")
            progress = true;
        else {
            usage();
            return 2;
        }
    }
    if (install.empty() || update < 0 || update > 65535 || (!list && package.empty())) {
        usage();
        return 2;
    }
    g_showBar = progress;

    Library lib;
    if (!lib.load(library)) return 2;
    const OrvexDialogs dialogs{nullptr, information, question};
    lib.setHostDialogs(&dialogs);
    if (!lib.initVar()) return 2;
    if (!lib.registerAppDir(install.c_str(), uint32_t(update))) {
        lib.deInitVar();
        return 2;
    }
    const int count = lib.getDBCount();
    std::vector<bool> chosen(size_t(count), select == "all");
    if (select != "all") {
        size_t pos = 0;
        while (pos < select.size()) {
            // For "1,3" the first pass reads 1 and moves pos to 2; the second finds no comma, so
            // substr runs to the end and reads 3. An empty or non-numeric item becomes 0 and is
            // refused like a number beyond count.
            const size_t comma = select.find(',', pos);
            const int n = std::atoi(select.substr(pos, comma - pos).c_str());
            if (n < 1 || n > count) {
                std::fprintf(stderr, "orvex-merge: there is no database %d\n", n);
                lib.deInitVar();
                return 2;
            }
            chosen[size_t(n - 1)] = true;
            pos = comma == std::string::npos ? select.size() : comma + 1;
        }
    }
    for (int i = 0; i < count; ++i) {
        // Databases not chosen are set too, so that a selection the library began with does not
        // survive. The star is read back from the library, not from chosen.
        lib.setDBIsSelected(i, chosen[size_t(i)] ? 1 : 0);
        std::printf("%c %d  %s\n", lib.getDBIsSelected(i) ? '*' : ' ', i + 1, lib.getDBName(i));
    }
    if (list) {
        lib.deInitVar();
        return 0;
    }

    std::signal(SIGINT, onSignal);
    const OrvexMainWindow mainWindow{nullptr, setEnabled};
    const OrvexProgressBar progressBar{nullptr, setPosition};
    const OrvexLogView logView{nullptr, appendLine};
    // Must be set before mergeDb: the worker may already have finished and enabled the window when
    // the call returns, and setting it afterwards would leave the loop waiting forever.
    g_running = true;
    lib.mergeDb(&mainWindow, &progressBar, &logView, 0, kind, package.c_str(), uint32_t(update));
    bool abortAsked = false;
    // The run has ended when the library enables the "main window" again.
    while (g_running) {
        // The request is made once; the loop then keeps waiting, because the worker may call back
        // into this program until it has enabled the window.
        if (g_interrupted && !abortAsked) {
            abortAsked = true;
            lib.doUserAbort(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    {
        std::lock_guard<std::mutex> lock(g_terminal);
        clearBar();
    }
    int failed = 0;
    for (int i = 0; i < count; ++i)
        if (chosen[size_t(i)] && lib.getDBFailed(i)) {
            std::fprintf(stderr, "orvex-merge: database %s was not updated\n", lib.getDBName(i));
            ++failed;
        }
    // One failed database out of three is enough to skip both calls, and so is a requested abort,
    // even if the run reached its end in spite of it.
    if (!abortAsked && failed == 0) {
        lib.writeUpdateNo();
        lib.clearAppDir(keepLanguageFiles ? 1 : 0);
    }
    lib.deInitVar();
    // An abort outranks failed databases; 130 is the shell's usual 128 plus 2 for SIGINT.
    if (abortAsked) return 130;
    return failed ? 1 : 0;
}
