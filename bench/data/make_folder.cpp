// Builds (or finds) the cached benchmark folder and prints its path.
#include "bench/data/BenchFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QElapsedTimer t;
    t.start();
    QString error;
    const QString path = BenchFolder::ensure(&error);
    if (path.isEmpty()) {
        std::fprintf(stderr, "benchmark folder not built: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n(ready in %.1f s)\n", qPrintable(path), double(t.elapsed()) / 1000.0);
    return 0;
}
