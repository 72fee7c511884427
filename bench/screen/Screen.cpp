/*
 * Runs a private X server and times what a program draws on it. Display must have started before
 * Driver::Open, which finds the server through the DISPLAY variable that Start sets. Driver sends
 * input on one X connection, while a thread reads damage and map events from a second one into
 * lists kept under a lock. Measure notes the time, sends the input and runs Qt's event loop until
 * those lists show a quiet spell, then turns the recorded rectangles into a Shown. Of and Report
 * reduce many such runs to figures and a verdict.
 */
#include "bench/screen/Screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The X headers come last: their macros (None, Status, KeyPress...) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

namespace ScreenBench
{

qint64 Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long ThreadPagesTouched()
{
    // RUSAGE_THREAD leaves the faults of the watcher thread out of the count; Measure takes the
    // difference of two calls made on the same thread.
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

// ---- the display ---------------------------------------------------------------------------

namespace
{
bool answers(const QByteArray &Name)
{
    ::Display *d = XOpenDisplay(Name.constData());
    if (!d)
        return false;
    XCloseDisplay(d);
    return true;
}

// Windows destroyed while watched (a dialog closed) make the server answer with errors that
// say so: nothing to stop for.
int ignoreErrors(::Display *, XErrorEvent *)
{
    // Xlib's default handler would end the process on such an error. Xlib ignores the value
    // returned.
    return 0;
}
} // namespace

Display::~Display()
{
    Stop();
}

bool Display::Start()
{
    // A number asked for, else the server takes the first free one and says which.
    const QByteArray asked = qgetenv("BENCH_SCREEN_DISPLAY");
    const QString size = qEnvironmentVariable("BENCH_SCREEN_SIZE", QStringLiteral("1920x1080"));
    m_size = QSize(size.section(u'x', 0, 0).toInt(), size.section(u'x', 1, 1).toInt());
    // QSize counts as empty when either side is zero or less, so "1920" with no "x" gives a height
    // of 0 and is refused here.
    if (m_size.isEmpty()) {
        std::fprintf(stderr, "a bad BENCH_SCREEN_SIZE: %s\n", qPrintable(size));
        return false;
    }
    // If another server already held this number, the wait further down would take its answer for
    // that of the server started here.
    if (!asked.isEmpty() && answers(asked)) {
        std::fprintf(stderr, "the display %s is taken\n", asked.constData());
        return false;
    }
    int told[2] = {-1, -1};
    if (pipe(told) != 0)
        return false;
    const QByteArray screen = (size + QStringLiteral("x24")).toLatin1();
    // Built before the fork, so that the child only has to exec. The entries point into asked and
    // screen, which must therefore live until then.
    std::vector<const char *> argv = {"Xvfb"};
    if (asked.isEmpty())
        argv.insert(argv.end(), {"-displayfd", "3"});
    else
        argv.push_back(asked.constData());
    argv.insert(argv.end(), {"-screen", "0", screen.constData(), "-nolisten", "tcp", "-noreset", nullptr});
    // The server ends with the bench, however the bench ends.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The kernel sends this signal when the thread that forked ends, not only the whole
        // process, so Start belongs on a thread that lasts as long as the bench. The setting
        // survives the exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died between the fork and the prctl would never trigger the signal; the
        // changed parent id reveals it.
        if (getppid() != parent)
            _exit(1);
        // The server writes its number to descriptor 3, as the -displayfd argument says.
        dup2(told[1], 3);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2); // its notices are not the bench's
        execvp("Xvfb", const_cast<char **>(argv.data()));
        _exit(127);
    }
    // The parent must not keep the writing end open: if the exec fails, the child's exit is then
    // the last close, and the read below sees the end of the pipe instead of waiting out the time
    // limit.
    close(told[1]);
    if (pid < 0) {
        close(told[0]);
        std::fprintf(stderr, "Xvfb cannot start\n");
        return false;
    }
    m_pid = pid;
    QByteArray display = asked;
    if (display.isEmpty()) {
        // The number, then a new line, once the server listens.
        QByteArray number;
        pollfd fd = {told[0], POLLIN, 0};
        // Reads byte by byte up to the new line. The 15 seconds apply to each wait for a byte, not
        // to the whole number.
        while (!number.endsWith('\n') && poll(&fd, 1, 15000) > 0) {
            char c = 0;
            if (read(told[0], &c, 1) != 1)
                break;
            number.append(c);
        }
        // "46" and a new line become ":46". If nothing was read, only ":" is left, one character
        // long, which the loop below treats as a failure at once.
        display = ':' + number.trimmed();
    }
    close(told[0]);
    QElapsedTimer t;
    t.start();
    // Tries a real connection every 20 ms, because a server given a fixed number has no other way
    // here to say that it is ready. It gives up when the server has exited or after 15 seconds.
    while (display.size() < 2 || !answers(display)) {
        int status = 0;
        if (display.size() < 2 || waitpid(pid, &status, WNOHANG) == pid || t.elapsed() > 15000) {
            std::fprintf(stderr, "Xvfb did not answer on %s (apt-get install xvfb)\n", display.constData());
            Stop();
            return false;
        }
        usleep(20000);
    }
    m_name = QString::fromLatin1(display);
    // Both variables have to be set before the QApplication is created, as Qt chooses its platform
    // and display at that moment.
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    std::printf("Display: Xvfb %s, %dx%d, no window manager\n", display.constData(), m_size.width(),
                m_size.height());
    return true;
}

void Display::Stop()
{
    // Makes a second call harmless: the destructor calls Stop again after an explicit one, and
    // m_pid is 0 by then.
    if (m_pid <= 0)
        return;
    kill(pid_t(m_pid), SIGTERM);
    int status = 0;
    // Waits for the server to exit, so that no zombie process is left behind.
    waitpid(pid_t(m_pid), &status, 0);
    m_pid = 0;
}

// ---- input and damage ---------------------------------------------------------------------

struct Driver::Private {
    ::Display *input = nullptr;
    ::Display *watch = nullptr;
    int damageEvent = 0, damageError = 0;
    std::thread thread;
    // A pipe that gets the thread out of its poll: run reads end 0, nudge writes to end 1.
    int wake[2] = {-1, -1};
    // Guards the request fields and both event lists below. The watch connection needs no lock,
    // since only the thread uses it between Open and the join in the destructor.
    mutable std::mutex lock;
    std::condition_variable done;
    std::vector<unsigned long> toWatch;
    bool follow = false, followAsked = false, stop = false;
    // Ticket numbers: ask raises asked, and the thread raises served once it has carried out the
    // requests up to that number.
    int served = 0, asked = 0;
    // In order of arrival, as one thread appends to it; the backward searches rely on that.
    // Entries stay for the driver's whole life.
    std::vector<Damage> damage;
    std::vector<Mapped> mapped;

    void nudge()
    {
        const char c = 1;
        (void)!write(wake[1], &c, 1);
    }
    // Asks the watcher thread for what was queued and waits until it is done.
    void ask()
    {
        // The lock is held from taking the ticket until the wait releases it, so the thread's
        // notice cannot slip in between. The thread must be running, so Open has to succeed before
        // Watch or FollowNewWindows is called, or the wait never ends.
        std::unique_lock<std::mutex> l(lock);
        const int mine = ++asked;
        nudge();
        done.wait(l, [&] { return served >= mine; });
    }

    // Raw rectangles are reported one by one as they are drawn, so the damage never has to be
    // subtracted to get the next event.
    void watchWindow(unsigned long w) { XDamageCreate(watch, w, XDamageReportRawRectangles); }

    void run()
    {
        const int fd = ConnectionNumber(watch);
        while (true) {
            std::vector<unsigned long> windows;
            bool followNow = false;
            int serving = 0;
            {
                std::lock_guard<std::mutex> l(lock);
                if (stop)
                    break;
                // Taken under the same lock as the ticket number, so every window queued before
                // that ticket is in this batch.
                windows.swap(toWatch);
                followNow = followAsked && !follow;
                follow = follow || followAsked;
                serving = asked;
            }
            for (unsigned long w : windows)
                watchWindow(w);
            if (followNow)
                XSelectInput(watch, DefaultRootWindow(watch), SubstructureNotifyMask);
            // The server has to have handled the requests before ask returns; otherwise a drawing
            // made right after Watch could go unrecorded.
            if (!windows.empty() || followNow)
                XSync(watch, False);
            {
                std::lock_guard<std::mutex> l(lock);
                if (serving > served) {
                    served = serving;
                    done.notify_all();
                }
            }
            // Emptied before the poll, because XSync may already have moved events from the socket
            // into Xlib's queue, where poll cannot see them.
            while (XPending(watch) > 0) {
                XEvent e;
                XNextEvent(watch, &e);
                // Stamped on arrival with the clock Measure uses for its start, so the two can be
                // subtracted.
                const qint64 now = Now();
                if (e.type == damageEvent + XDamageNotify) {
                    const auto *n = reinterpret_cast<const XDamageNotifyEvent *>(&e);
                    std::lock_guard<std::mutex> l(lock);
                    damage.push_back(
                        {now, n->drawable, QRect(n->area.x, n->area.y, n->area.width, n->area.height)});
                } else if (e.type == MapNotify && !e.xmap.override_redirect &&
                           e.xmap.event == DefaultRootWindow(watch)) {
                    Window over = 0;
                    const bool transient = XGetTransientForHint(watch, e.xmap.window, &over) != 0;
                    watchWindow(e.xmap.window);
                    std::lock_guard<std::mutex> l(lock);
                    mapped.push_back({now, e.xmap.window, transient, false});
                } else if (e.type == UnmapNotify && e.xunmap.event == DefaultRootWindow(watch)) {
                    std::lock_guard<std::mutex> l(lock);
                    mapped.push_back({now, e.xunmap.window, false, true});
                }
            }
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            // Wakes on X events or a nudge, and after 200 ms in any case.
            poll(fds, 2, 200);
            if (fds[1].revents & POLLIN) {
                char buf[64];
                (void)!read(wake[0], buf, sizeof buf);
            }
        }
    }
};

Driver::Driver() : d(std::make_unique<Private>()) {}

Driver::~Driver()
{
    // The thread has to be gone before its connection and pipe are closed. It exists only if Open
    // got to its end; the nudge spares the join a wait for the poll to time out.
    if (d->thread.joinable()) {
        {
            std::lock_guard<std::mutex> l(d->lock);
            d->stop = true;
        }
        d->nudge();
        d->thread.join();
    }
    if (d->watch)
        XCloseDisplay(d->watch);
    if (d->input)
        XCloseDisplay(d->input);
    for (int fd : d->wake)
        if (fd >= 0)
            close(fd);
}

bool Driver::Open()
{
    XSetErrorHandler(ignoreErrors);
    // Two connections, so that the caller's thread and the watcher thread never share one.
    d->input = XOpenDisplay(nullptr);
    d->watch = XOpenDisplay(nullptr);
    if (!d->input || !d->watch) {
        std::fprintf(stderr, "no X display (DISPLAY=%s)\n", qgetenv("DISPLAY").constData());
        return false;
    }
    int a = 0, b = 0, c = 0, e = 0;
    if (!XTestQueryExtension(d->input, &a, &b, &c, &e)) {
        std::fprintf(stderr, "the display has no XTEST extension\n");
        return false;
    }
    if (!XDamageQueryExtension(d->watch, &d->damageEvent, &d->damageError)) {
        std::fprintf(stderr, "the display has no DAMAGE extension\n");
        return false;
    }
    if (pipe(d->wake) != 0)
        return false;
    // The drain in run must never block the thread.
    fcntl(d->wake[0], F_SETFL, O_NONBLOCK);
    d->thread = std::thread([this] { d->run(); });
    return true;
}

void Driver::Watch(unsigned long Window)
{
    {
        std::lock_guard<std::mutex> l(d->lock);
        d->toWatch.push_back(Window);
    }
    d->ask();
}

void Driver::FollowNewWindows()
{
    {
        std::lock_guard<std::mutex> l(d->lock);
        d->followAsked = true;
    }
    d->ask();
}

void Driver::Focus(unsigned long Window)
{
    XSetInputFocus(d->input, Window, RevertToParent, CurrentTime);
    XSync(d->input, False);
}

namespace
{
void sendKey(::Display *D, unsigned long Sym, bool Shift)
{
    const KeyCode code = XKeysymToKeycode(D, KeySym(Sym));
    const KeyCode shift = XKeysymToKeycode(D, XK_Shift_L);
    // Shift goes down before the key and up after it, as on a real keyboard.
    if (Shift)
        XTestFakeKeyEvent(D, shift, True, CurrentTime);
    XTestFakeKeyEvent(D, code, True, CurrentTime);
    XTestFakeKeyEvent(D, code, False, CurrentTime);
    if (Shift)
        XTestFakeKeyEvent(D, shift, False, CurrentTime);
}
} // namespace

void Driver::Key(unsigned long KeySym, bool Shift)
{
    sendKey(d->input, KeySym, Shift);
    XFlush(d->input);
}

void Driver::Type(const QString &Text)
{
    for (const QChar c : Text) {
        const unsigned long sym = c == u' ' ? XK_space : c.unicode();
        // For ASCII signs the keysym equals the character code. "A" is 0x41, but the first level
        // of its key is "a", 0x61, so Shift is needed; for "a" the two agree and it is not.
        const KeyCode code = XKeysymToKeycode(d->input, KeySym(sym));
        // A sign on the key's second level (an upper-case letter, "!"...) is typed with Shift.
        const bool shift = code != 0 && XkbKeycodeToKeysym(d->input, code, 0, 0) != KeySym(sym);
        sendKey(d->input, sym, shift);
    }
    XFlush(d->input);
}

void Driver::Move(QPoint Global)
{
    XTestFakeMotionEvent(d->input, DefaultScreen(d->input), Global.x(), Global.y(), CurrentTime);
    XSync(d->input, False);
}

void Driver::Click()
{
    XTestFakeButtonEvent(d->input, 1, True, CurrentTime);
    XTestFakeButtonEvent(d->input, 1, False, CurrentTime);
    XFlush(d->input);
}

void Driver::Sync()
{
    XSync(d->input, False);
}

std::vector<Damage> Driver::DamageSince(qint64 Ns, unsigned long Window) const
{
    std::lock_guard<std::mutex> l(d->lock);
    std::vector<Damage> out;
    // Walks back from the newest event and stops at the first one not later than Ns, so a long
    // history costs nothing; the reverse then restores the order of time.
    for (auto it = d->damage.rbegin(); it != d->damage.rend() && it->ns > Ns; ++it)
        if (!Window || it->window == Window)
            out.push_back(*it);
    std::reverse(out.begin(), out.end());
    return out;
}

qint64 Driver::LastDamage(unsigned long Window) const
{
    std::lock_guard<std::mutex> l(d->lock);
    for (auto it = d->damage.rbegin(); it != d->damage.rend(); ++it)
        if (!Window || it->window == Window)
            return it->ns;
    return 0;
}

std::vector<Mapped> Driver::MappedSince(qint64 Ns) const
{
    std::lock_guard<std::mutex> l(d->lock);
    std::vector<Mapped> out;
    for (const Mapped &m : d->mapped)
        if (m.ns > Ns)
            out.push_back(m);
    return out;
}

// ---- timing an action ------------------------------------------------------------------------

namespace
{
// Runs the program's events until Done holds, woken every two milliseconds to ask.
void runUntil(const std::function<bool()> &Done)
{
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(2);
    // Done is asked before any event is run. The timer matters because WaitForMoreEvents sleeps
    // until something comes, and damage recorded by the other thread is no Qt event.
    while (!Done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
} // namespace

Shown Measure(Driver &X, const std::function<void()> &Input, const std::function<bool()> &Ready,
              const Wait &How)
{
    const qint64 quiet = qint64(How.quietMs) * 1000000, timeout = qint64(How.timeoutMs) * 1000000;
    const double cpu0 = ThreadCpuMs();
    const long pages0 = ThreadPagesTouched();
    const qint64 t0 = Now();
    Input();
    qint64 readySince = 0;
    runUntil([&] {
        const qint64 now = Now();
        // Ready is not asked again once it has held; its first moment is kept.
        if (!readySince && Ready())
            readySince = now;
        const qint64 last = X.LastDamage(How.id);
        // Needs a drawing after the input, so an action that draws nothing runs to the time-out.
        // With a quiet time of 150 ms, a last drawing at 40 ms and readiness at 100 ms, the wait
        // ends at about 250 ms, yet endMs is 40.
        if (readySince && last > t0 && now - std::max(last, readySince) >= quiet)
            return true;
        return now - t0 > timeout;
    });
    Shown s;
    s.cpuMs = ThreadCpuMs() - cpu0;
    s.pagesTouched = ThreadPagesTouched() - pages0;
    s.ready = readySince != 0;
    const std::vector<Damage> drawn = X.DamageSince(t0, How.id);
    if (drawn.empty())
        return s;
    s.firstMs = Ms(drawn.front().ns - t0);
    s.endMs = Ms(drawn.back().ns - t0);
    // Zero makes the first rectangle open a drawing, so drawings.back() below always has an entry.
    qint64 previous = 0;
    double area = 0, drawing = 0;
    const double whole = double(How.window.width()) * How.window.height();
    const auto endDrawing = [&] {
        // Compares the sum of the rectangles' areas, overlaps counted twice. For a 1920x1080
        // window, half is 1036800 pixels.
        if (whole > 0 && drawing >= whole / 2)
            ++s.wholes;
        drawing = 0;
    };
    for (const Damage &g : drawn) {
        // The gap is taken from the previous rectangle, not from the start of the drawing: events
        // at 10.0, 10.8 and 11.6 ms are one drawing, and one at 13.0 ms opens the next.
        if (g.ns - previous > 1000000) {
            endDrawing();
            ++s.repaints;
            s.drawings.push_back({Ms(g.ns - t0), QRect()});
        }
        s.drawings.back().second |= g.rect;
        previous = g.ns;
        const double a = double(g.rect.width()) * g.rect.height();
        area += a;
        drawing += a;
        if (s.echoMs < 0 && !How.echo.isEmpty() && How.echo.intersects(g.rect))
            s.echoMs = Ms(g.ns - t0);
    }
    // The last drawing has no successor to close it.
    endDrawing();
    if (whole > 0)
        s.windows = area / whole;
    return s;
}

QString Shown::Drawings() const
{
    QStringList parts;
    for (const auto &[ms, r] : drawings)
        parts << QStringLiteral("%1 ms %2x%3+%4+%5")
                     .arg(ms, 0, 'f', 1)
                     .arg(r.width())
                     .arg(r.height())
                     .arg(r.x())
                     .arg(r.y());
    return parts.join(QStringLiteral(", "));
}

void Idle(int Ms)
{
    const qint64 end = Now() + qint64(Ms) * 1000000;
    runUntil([end] { return Now() >= end; });
}

bool Settle(Driver &X, int QuietMs, int TimeoutMs)
{
    const qint64 start = Now(), quiet = qint64(QuietMs) * 1000000;
    bool settled = false;
    runUntil([&] {
        const qint64 now = Now();
        // Counts from the call at the earliest, so even a screen long at rest is watched for the
        // full QuietMs.
        settled = now - std::max(start, X.LastDamage()) >= quiet;
        return settled || now - start > qint64(TimeoutMs) * 1000000;
    });
    return settled;
}

// ---- figures -------------------------------------------------------------------------------

QString Load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

Figures Of(std::vector<double> Values)
{
    Figures f;
    f.n = int(Values.size());
    if (Values.empty())
        return f;
    // Values is the function's own copy, so the caller's order stays as it was.
    std::sort(Values.begin(), Values.end());
    // With an even count this is the upper of the two middle values: the third of four.
    f.median = Values[Values.size() / 2];
    // The nearest rank: the smallest value that at least 90 % of the runs do not exceed.
    f.p90 = Values[size_t(std::ceil(0.9 * double(Values.size()))) - 1];
    f.min = Values.front();
    f.max = Values.back();
    return f;
}

namespace
{
QString summary(const Figures &F, const QString &Unit, int Decimals)
{
    // Each arg call fills the lowest-numbered place left, so the calls follow the numbers; the
    // unit comes last and fills both places marked %6.
    return QStringLiteral("median %1%6, p90 %2%6 (min %3, max %4; %5 runs)")
        .arg(F.median, 0, 'f', Decimals)
        .arg(F.p90, 0, 'f', Decimals)
        .arg(F.min, 0, 'f', Decimals)
        .arg(F.max, 0, 'f', Decimals)
        .arg(F.n)
        .arg(Unit);
}
} // namespace

QString Text(const Figures &F)
{
    return summary(F, QStringLiteral(" ms"), 1);
}

QString Counted(const Figures &F)
{
    return summary(F, QString(), 0);
}

bool Report(const char *What, const std::vector<double> &Program, const std::vector<double> &Bare,
            double BudgetMs, On Verdict, double MaxRatio)
{
    const Figures p = Of(Program), b = Of(Bare);
    const double figure = Verdict == On::Median ? p.median : Verdict == On::P90 ? p.p90 : p.max;
    // A bare figure of zero gives a ratio of 0 rather than a division by zero.
    const double ratio = b.median > 0 ? p.median / b.median : 0, ratio90 = b.p90 > 0 ? p.p90 / b.p90 : 0;
    // No runs at all is a miss. A budget of 0 or less leaves the verdict to the ratio: medians of
    // 120 and 100 ms give 1.20, which meets a MaxRatio of 1.5.
    bool met = p.n > 0 && (BudgetMs <= 0 || figure <= BudgetMs);
    if (MaxRatio > 0)
        met = met && b.n > 0 && ratio <= MaxRatio;
    const char *on = Verdict == On::Median ? "median" : Verdict == On::P90 ? "p90" : "every run";
    std::printf("%s\n  screen  %s\n", What, qPrintable(Text(p)));
    if (b.n > 0)
        std::printf("  bare    %s\n  ratio   %.2f (medians), %.2f (p90s)\n", qPrintable(Text(b)), ratio,
                    ratio90);
    if (BudgetMs <= 0)
        std::printf("  budget  median within %.1fx the bare: %s\n", MaxRatio, met ? "MET" : "MISSED");
    else if (MaxRatio > 0)
        std::printf("  budget  %s within %.0f ms and %.1fx the bare: %s\n", on, BudgetMs, MaxRatio,
                    met ? "MET" : "MISSED");
    else
        std::printf("  budget  %s within %.0f ms: %s\n", on, BudgetMs, met ? "MET" : "MISSED");
    return met;
}

} // namespace ScreenBench
