#pragma once

// The shipped program beside the operator harness: the `vorna` executable of the build started
// as a user starts it (in a process of its own, on a copy of the benchmark folder given on its
// command line, with a home of its own that remembers that folder), on the bench's display, signed
// in through its dialog by the keys sent through XTest, the statements it sends read from its
// statement log (VORNA_STATEMENT_LOG), and the processor time of its main thread read from the
// system (/proc/<pid>/task/<pid>/schedstat, in nanoseconds). The harness's figures are only worth
// what they say of this program: a bench puts both side by side.

#include "bench/data/BenchFolder.h"
#include "bench/data/BenchRun.h"
#include "bench/data/BenchStatementLog.h"
#include "bench/screen/Screen.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/keysym.h>

#include <cstdio>
#include <map>
#include <memory>

namespace ShippedProgram
{

class Program
{
public:
    ~Program() { Stop(); }

    // Starts the program on a fresh copy of the benchmark folder and signs the administrator in
    // through the sign-in dialog; false, with the reason on stderr, when it cannot.
    bool Start(ScreenBench::Driver &X)
    {
        m_home = std::make_unique<QTemporaryDir>();
        const QString home = m_home->path();
        QString error;
        const QString cached = BenchFolder::ensure(&error);
        const QString folder = cached.isEmpty() ? QString() : CopyBenchFolder(cached, home);
        if (folder.isEmpty()) {
            std::fprintf(stderr, "the shipped program has no folder: %s\n", qPrintable(error));
            return false;
        }
        // The folder remembered, as after the program's first start: the first-start help stays shut.
        QDir().mkpath(home + QStringLiteral("/config/ZQ"));
        QFile ini(home + QStringLiteral("/config/ZQ/VORNA.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(QStringLiteral("[Software]\nZQ\\QVK\\Dossier=BENCH\nZQ\\QVK\\Pth=%1/\nZQ\\QVK\\Server=\n")
                      .arg(home)
                      .toUtf8());
        ini.close();
        m_log = std::make_unique<BenchStatementLog>(home + QStringLiteral("/statements.jsonl"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("VORNA_STATEMENT_LOG"), m_log->Path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("VORNA_REGISTRY_FILE"));
        QDir().mkpath(home + QStringLiteral("/runtime"));
        QFile::setPermissions(home + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());

        X.FollowNewWindows();
        const qint64 t0 = ScreenBench::Now();
        m_process.start(qEnvironmentVariable("VORNA_BIN_DIR") + QStringLiteral("/vorna"), {folder});
        if (!m_process.waitForStarted(10000)) {
            std::fprintf(stderr, "the shipped program does not start: %s\n",
                         qPrintable(m_process.errorString()));
            return false;
        }
        // The sign-in dialog: the last window standing over another once the start has settled
        // (the first-start help, when shown, stands over the main window too).
        unsigned long dialog = 0;
        for (int waited = 0; !dialog && waited < 60000; waited += 50) {
            ScreenBench::Idle(50);
            dialog = Shown(X, t0, true);
        }
        ScreenBench::Settle(X, 500, 30000);
        dialog = Shown(X, t0, true);
        if (!dialog) {
            std::fprintf(stderr, "the shipped program shows no sign-in dialog\n");
            return false;
        }
        X.Focus(dialog);
        X.Key(XK_Return);
        for (int waited = 0; Shown(X, t0, true) == dialog && waited < 60000; waited += 50)
            ScreenBench::Idle(50);
        ScreenBench::Settle(X, 500, 30000);
        // The help closed by its focused button, as the operator closes it.
        for (int left = 3; left > 0 && Shown(X, t0, true); --left) {
            X.Focus(Shown(X, t0, true));
            X.Key(XK_Return);
            ScreenBench::Settle(X, 300);
        }
        m_window = Shown(X, t0, false);
        if (!m_window || Shown(X, t0, true)) {
            std::fprintf(stderr, "the shipped program did not sign in; its windows:");
            for (const ScreenBench::Mapped &m : X.MappedSince(t0))
                std::fprintf(stderr, " %lx%s%s", m.window, m.transient ? " (over another)" : "",
                             m.unmapped ? " (gone)" : "");
            std::fprintf(stderr, "\n");
            return false;
        }
        X.Focus(m_window);
        return true;
    }

    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    unsigned long Window() const { return m_window; }
    BenchStatementLog &Log() { return *m_log; }

    // Milliseconds of processor time the program's main thread has had so far.
    double MainThreadCpuMs() const
    {
        const qint64 pid = m_process.processId();
        QFile f(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return double(f.readAll().split(' ').value(0).toLongLong()) / 1e6;
    }

private:
    // The top-level window of the program mapped now (the last one standing over another when
    // Transient, else the first plain one); 0 when none.
    static unsigned long Shown(ScreenBench::Driver &X, qint64 Since, bool Transient)
    {
        std::map<unsigned long, bool> shown, transient;
        std::vector<unsigned long> order;
        for (const ScreenBench::Mapped &m : X.MappedSince(Since)) {
            if (m.unmapped) {
                shown[m.window] = false;
                continue;
            }
            if (!transient.count(m.window))
                order.push_back(m.window);
            transient[m.window] = m.transient;
            shown[m.window] = true;
        }
        unsigned long found = 0;
        for (unsigned long w : order)
            if (shown[w] && transient[w] == Transient && (Transient || !found))
                found = w;
        return found;
    }

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<BenchStatementLog> m_log;
    QProcess m_process;
    unsigned long m_window = 0;
};

} // namespace ShippedProgram
