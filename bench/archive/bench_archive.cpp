// Compressed copy of a folder against `zip -9` of the same file, in the same run.
//
// The folder is the template database padded to 300 MB with pages made like a working
// database's (records, index pages, free pages, pictures, notes), from a fixed seed so
// every run compresses the same bytes. The copy is the program's own path: TDM::Enregistre
// (backup lock, compression, AES-256, reading the archive back, unlock).
//
// Run on 1 core, 2 cores and every core the process was given (its affinity at start, never
// beyond it), each several times:
// medians with minimum and maximum. The processor time of both sides is printed beside the
// elapsed time: on a machine shared with other work the elapsed time of one core also
// counts the others' turns, the processor time does not.
//
// Usage: bench_archive [size in MB, default 300] [runs, default 3]

#include "bench/data/BenchStats.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QStringList>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace
{

constexpr int kPage = 16384;

const char *const kWords[] = {
    "CAFE",   "THE",         "CROISSANT", "SANDWICH", "JAMBON",     "FROMAGE",   "SALADE",   "EAU MINERALE",
    "JUS",    "ORANGE",      "CITRON",    "POULET",   "STEAK",      "FRITES",    "DESSERT",  "TARTE",
    "Client", "comptoir",    "Livraison", "Facture",  "Règlement",  "espèces",   "chèque",   "carte",
    "SARL",   "Boulangerie", "Dupont",    "Martin",   "Bernard",    "rue",       "avenue",   "Alger",
    "Oran",   "Tizi",        "Blida",     "kg",       "unité",      "bouteille", "carton",   "TVA",
    "remise", "stock",       "dépôt",     "lot",      "2024-03-05", "14:07:09",  "Boissons", "Viennoiserie"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

class PageMaker
{
public:
    explicit PageMaker(quint64 seed) : m_rng(seed) {}

    void make(char *page, quint32 pageNo)
    {
        std::memset(page, 0, kPage);
        const unsigned kind = static_cast<unsigned>(m_rng() % 100);
        page[0] = static_cast<char>(kind < 35 ? 5 : kind < 50 ? 7 : kind < 75 ? 0 : kind < 85 ? 8 : 5);
        std::memcpy(page + 12, &pageNo, 4);
        int pos = 16;
        if (kind < 35) { // data page: records of mixed fields, 60 to 95 % full
            const int fill = kPage * (60 + static_cast<int>(m_rng() % 36)) / 100;
            while (pos < fill - 160) {
                const quint32 key = static_cast<quint32>(m_rng());
                std::memcpy(page + pos, &key, 4);
                pos += 4;
                const double amount = static_cast<double>(m_rng() % 1000000) / 100.0;
                std::memcpy(page + pos, &amount, 8);
                pos += 8;
                const int words = 2 + static_cast<int>(m_rng() % 8);
                for (int w = 0; w < words; ++w)
                    pos += std::snprintf(page + pos, 40, "%s ", kWords[m_rng() % kWordCount]);
                pos += std::snprintf(page + pos, 24, "%u;", static_cast<unsigned>(m_rng() % 100000));
            }
        } else if (kind < 50) { // index page: ascending keys with record numbers
            quint32 key = static_cast<quint32>(m_rng() % 1000000);
            while (pos < kPage - 12) {
                key += 1 + static_cast<quint32>(m_rng() % 16);
                const quint32 rec = static_cast<quint32>(m_rng() % 5000000);
                std::memcpy(page + pos, &key, 4);
                std::memcpy(page + pos + 4, &rec, 4);
                pos += 8;
            }
        } else if (kind < 75) { // free page
        } else if (kind < 85) { // picture: compressed data already
            for (; pos + 8 <= kPage; pos += 8) {
                const quint64 r = m_rng();
                std::memcpy(page + pos, &r, 8);
            }
        } else { // notes and addresses
            while (pos < kPage - 40)
                pos += std::snprintf(page + pos, 40, "%s ", kWords[m_rng() % kWordCount]);
        }
    }

private:
    std::mt19937_64 m_rng;
};

// The template database the build puts beside the program.
QString templatePath()
{
    QString bin = qEnvironmentVariable("VORNA_BIN_DIR");
    if (bin.isEmpty())
        bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    return bin + QStringLiteral("/QVK.QVB");
}

bool makeFolder(const QString &path, qint64 bytes)
{
    if (!QFile::copy(templatePath(), path))
        return false;
    QFile f(path);
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    if (!f.open(QIODevice::Append))
        return false;
    PageMaker maker(20240305);
    QByteArray page(kPage, Qt::Uninitialized);
    quint32 pageNo = static_cast<quint32>(f.size() / kPage);
    while (f.size() < bytes) {
        maker.make(page.data(), pageNo++);
        if (f.write(page) != kPage)
            return false;
    }
    return true;
}

using BenchStats::Stats;

// Processor seconds (user and system) spent by this process, its threads included, or by
// the children it waited for.
double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The processors this process was given when it started, in order: the runs keep to them
// (a machine shared by several benches hands each its own).
QList<int> givenProcessors()
{
    QList<int> given;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return given;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set))
            given << c;
    return given;
}

// Runs this process (and what it starts: zip, the compression threads) on the first `cores`
// processors of those it was given.
bool useCores(const QList<int> &given, int cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = 0; c < cores && c < given.size(); ++c)
        CPU_SET(given[c], &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 300;
    const int runs = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 3;
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty()) {
        std::fprintf(stderr, "zip is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    Registry::setFileName(dir.filePath(QStringLiteral("registry.ini")));
    InitFileKinds();
    DbFolder = dir.path() + QLatin1Char('/');
    DbName = QStringLiteral("BENCH");
    const QString db = DbFolder + QStringLiteral("BENCH.QVB");
    QElapsedTimer t;
    t.start();
    if (!makeFolder(db, megabytes * 1024 * 1024)) {
        std::fprintf(stderr, "cannot build the folder (template at %s)\n", qPrintable(templatePath()));
        return 1;
    }
    const double size = static_cast<double>(QFileInfo(db).size()) / (1024.0 * 1024.0);
    const QList<int> given = givenProcessors();
    if (given.isEmpty()) {
        std::fprintf(stderr, "cannot read the processors this process may run on\n");
        return 1;
    }
    const int all = static_cast<int>(given.size());
    QStringList names;
    for (int c : given)
        names << QString::number(c);
    std::printf("folder: %.0f MB, made in %.1f s; %d cores given (%s); %d runs each\n", size,
                t.elapsed() / 1000.0, all, qPrintable(names.join(u',')), runs);

    TDM dm;
    double zipSize = 0, ourSize = 0;
    QList<int> coreCounts = {1, 2, all};
    coreCounts.removeIf([all](int c) { return c > all; });
    coreCounts.erase(std::unique(coreCounts.begin(), coreCounts.end()), coreCounts.end());
    bool met = true;
    for (int cores : std::as_const(coreCounts)) {
        if (!useCores(given, cores)) {
            std::fprintf(stderr, "cannot run on %d cores\n", cores);
            continue;
        }
        QList<double> zipRuns, ourRuns, ratios, zipCpu, ourCpu, cpuRatios;
        for (int r = 0; r < runs; ++r) {
            // The bare cost: zip -9 of the same file, one core, no encryption, nothing checked.
            QFile::remove(dir.filePath(QStringLiteral("bare.zip")));
            QProcess p;
            p.setWorkingDirectory(dir.path());
            const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
            t.restart();
            p.start(zip, {QStringLiteral("-9"), QStringLiteral("-q"), QStringLiteral("bare.zip"),
                          QStringLiteral("BENCH.QVB")});
            p.waitForFinished(-1);
            const double zipSeconds = t.elapsed() / 1000.0;
            const double zipCpuSeconds = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
            if (p.exitCode() != 0) {
                std::fprintf(stderr, "zip failed\n");
                return 1;
            }
            zipSize = static_cast<double>(QFileInfo(dir.filePath(QStringLiteral("bare.zip"))).size());

            const QString copy = dir.filePath(QStringLiteral("BENCH 2025-02-01- 09.05.03.QVK"));
            const double selfBefore = cpuSeconds(RUSAGE_SELF);
            t.restart();
            const bool ok = dm.Enregistre(copy);
            const double ourSeconds = t.elapsed() / 1000.0;
            const double ourCpuSeconds = cpuSeconds(RUSAGE_SELF) - selfBefore;
            if (!ok) {
                std::fprintf(stderr, "copy failed: %s\n", qPrintable(dm.LastCopyError));
                return 1;
            }
            ourSize = static_cast<double>(QFileInfo(copy).size());
            zipRuns << zipSeconds;
            ourRuns << ourSeconds;
            ratios << ourSeconds / zipSeconds;
            zipCpu << zipCpuSeconds;
            ourCpu << ourCpuSeconds;
            cpuRatios << ourCpuSeconds / zipCpuSeconds;
        }
        const Stats z = BenchStats::of(zipRuns), o = BenchStats::of(ourRuns), q = BenchStats::of(ratios);
        std::printf(
            "%d core%s: copy (TDM::Enregistre: lock, deflate -9, AES-256, checked) median %.2f s (min %.2f, "
            "max %.2f) | zip -9 median %.2f s (min %.2f, max %.2f) | ratio median %.2f (min %.2f, max "
            "%.2f) %s\n",
            cores, cores > 1 ? "s" : "", o.median, o.min, o.max, z.median, z.min, z.max, q.median, q.min,
            q.max, q.median <= 1.0 ? "OK" : "OVER");
        const Stats zc = BenchStats::of(zipCpu), oc = BenchStats::of(ourCpu), qc = BenchStats::of(cpuRatios);
        std::printf(
            "%d core%s: processor time: copy median %.2f s (min %.2f, max %.2f) | zip -9 median %.2f s "
            "(min %.2f, max %.2f) | ratio median %.2f (min %.2f, max %.2f)\n",
            cores, cores > 1 ? "s" : "", oc.median, oc.min, oc.max, zc.median, zc.min, zc.max, qc.median,
            qc.min, qc.max);
        met = met && q.median <= 1.0;
    }
    std::printf("sizes: zip -9 %.1f MB (%.1f %% of the file), copy %.1f MB (%.1f %%)\n",
                zipSize / (1024.0 * 1024.0), 100.0 * zipSize / (size * 1024.0 * 1024.0),
                ourSize / (1024.0 * 1024.0), 100.0 * ourSize / (size * 1024.0 * 1024.0));
    std::printf("target: the copy at or under zip -9 (ratio <= 1.00) on 1 core and more: %s\n",
                met ? "met" : "MISSED");
    return 0;
}
