// The products window as the operator's screen shows it (see Screen.h: an Xvfb of the run's
// own, clicks and keys sent through XTest, the end taken from the server's damage events on the
// main window), in the whole program signed in on the benchmark folder of the scale
// VORNA_BENCH_SCALE names. Each round signs the administrator in again (the first round's sign-in
// is the program's first), then opens the window three times from the ribbon ("Fichiers" /
// "Produits"), and after each opening types a reference two thirds down the catalogue into the
// list's "Réf." search, key by key:
//  - an opening: from the click to the last drawing before the window stays undrawn for 300 ms,
//    once the grid shows a product; the first opening after a sign-in is reported apart from the
//    later ones, and the program's very first apart again;
//  - a key: from the key to the last drawing before 150 ms undrawn, once the list stands on a
//    product that begins with what is typed; its echo (the first drawing of the search box) is
//    timed apart, and the first key after an opening is reported apart.
// Beside each: the statements the program sent meanwhile, replayed bare right after. Budgets:
// every key within 100 ms, its echo at once (within 16 ms); an opening within 100 ms.
//
// Usage: bench_screen_products [rounds, default 3]; BENCH_DETAIL=1 lists what the first round's
// openings and keys sent.

#include "bench/screen/ScreenProgram.h"
#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "platform/data/DataSet.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Products.h"

namespace
{

TProductsF *window()
{
    return Operator::Active<TProductsF>();
}

QString currentRef()
{
    TProductsF *w = window();
    if (!w || !w->Data->Produits->Active() || w->Data->Produits->IsEmpty())
        return QString();
    return w->Data->Produits->FieldByName(QStringLiteral("REF"))->AsString();
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    return ScreenProgram::Run(argc > 1 ? 1 : argc, argv, [rounds](ScreenProgram::Session &S) {
        const bool detail = qEnvironmentVariableIsSet("BENCH_DETAIL");
        const int products = BenchFolder::sizes().products;
        const QString target = QStringLiteral("P%1").arg(products * 2 / 3, 6, 10, QLatin1Char('0'));
        BenchProgram::SentStatements sent;
        std::vector<double> veryFirst, firstOpen, laterOpen, firstBare, laterBare, openRepaints;
        std::vector<double> keys, firstKeys, keysBare, firstKeysBare, echoes, keyRepaints, keyCpu, openCpu;
        std::vector<QString> slowKeys;
        for (int r = 0; r < rounds; ++r) {
            if (r > 0 && !Operator::ChangeUser(QStringLiteral("Administrateur"))) {
                std::fprintf(stderr, "the sign-in again was refused: %s\n",
                             qPrintable(Operator::Messages().join(u'|')));
                return 1;
            }
            for (int o = 0; o < 3; ++o) {
                QWidget *button =
                    Operator::RibbonButton(QStringLiteral("Fichiers"), QStringLiteral("Produits"));
                if (!button)
                    return 1;
                S.FocusMain();
                S.X.Move(ScreenProgram::Center(button));
                ScreenBench::Settle(S.X, 150);
                sent.Start();
                const ScreenBench::Shown opened = ScreenBench::Measure(
                    S.X, [&] { S.X.Click(); }, [] { return !currentRef().isEmpty(); }, S.On(300));
                const QList<BenchStatement> opening = sent.Stop();
                if (!opened.ready || opened.endMs < 0) {
                    std::fprintf(stderr, "the products window was never drawn with a product; messages: %s\n",
                                 qPrintable(Operator::Messages().join(u'|')));
                    return 1;
                }
                const double bare = ScreenProgram::Replay(opening);
                if (detail && r == 0)
                    ScreenProgram::PrintSent(o == 0 ? "the first opening" : "a later opening", opening);
                if (r == 0 && o == 0)
                    veryFirst.push_back(opened.endMs);
                (o == 0 ? firstOpen : laterOpen).push_back(opened.endMs);
                (o == 0 ? firstBare : laterBare).push_back(bare);
                openRepaints.push_back(opened.repaints);
                openCpu.push_back(opened.cpuMs);
                std::printf(
                    "opening %d.%d: %.1f ms (first drawing %.1f ms, %d drawings, %.2f windows drawn), "
                    "bare %.1f ms\n",
                    r + 1, o + 1, opened.endMs, opened.firstMs, opened.repaints, opened.windows, bare);
                if (detail)
                    std::printf("  drawings: %s\n", qPrintable(opened.Drawings()));

                // The reference, key by key.
                ScreenBench::Settle(S.X, 200);
                if (!Operator::FocusOn(window()->rxRef)) {
                    std::fprintf(stderr, "the reference search cannot take the focus\n");
                    return 1;
                }
                S.FocusMain();
                ScreenBench::Settle(S.X, 150);
                QStringList line;
                for (int i = 0; i < target.size(); ++i) {
                    const QString typed = target.left(i + 1);
                    ScreenProgram::PaintLog paints(S.size.width() / 2);
                    if (qEnvironmentVariableIntValue("BENCH_DETAIL") > 1)
                        paints.Start();
                    sent.Start();
                    const ScreenBench::Shown key = ScreenBench::Measure(
                        S.X, [&] { S.X.Type(target.mid(i, 1)); },
                        [typed] { return currentRef().startsWith(typed, Qt::CaseInsensitive); },
                        S.On(150, window()->rxRef));
                    const QList<BenchStatement> keySent = sent.Stop();
                    if (const QStringList painted = paints.Stop(); !painted.isEmpty())
                        std::printf("  paints: %s\n", qPrintable(painted.join(QStringLiteral("; "))));
                    if (!key.ready || key.endMs < 0) {
                        std::fprintf(stderr, "the list never stood on a product beginning with %s (on %s)\n",
                                     qPrintable(typed), qPrintable(currentRef()));
                        return 1;
                    }
                    if (detail && r == 0 && o < 2 && i < 2)
                        ScreenProgram::PrintSent(qPrintable(QStringLiteral("key %1").arg(typed)), keySent);
                    if (detail)
                        std::printf("  key %s (the box shows %s, the list stands on %s) drawings: %s\n",
                                    qPrintable(typed), qPrintable(window()->rxRef->text()),
                                    qPrintable(currentRef()), qPrintable(key.Drawings()));
                    const double keyBare = ScreenProgram::Replay(keySent);
                    keyCpu.push_back(key.cpuMs);
                    (i == 0 ? firstKeys : keys).push_back(key.endMs);
                    (i == 0 ? firstKeysBare : keysBare).push_back(keyBare);
                    echoes.push_back(key.echoMs);
                    keyRepaints.push_back(key.repaints);
                    line << QStringLiteral("%1 %2/%3")
                                .arg(typed.right(1))
                                .arg(key.echoMs, 0, 'f', 0)
                                .arg(key.endMs, 0, 'f', 0);
                    if (key.endMs > 100)
                        slowKeys.push_back(QStringLiteral("%1 (opening %2.%3): %4 ms, bare %5 ms")
                                               .arg(typed)
                                               .arg(r + 1)
                                               .arg(o + 1)
                                               .arg(key.endMs, 0, 'f', 1)
                                               .arg(keyBare, 0, 'f', 1));
                }
                std::printf("  keys (echo/last drawing, ms): %s\n",
                            qPrintable(line.join(QStringLiteral(", "))));
                if (!BenchProgram::CloseActiveWindow())
                    return 1;
                ScreenBench::Settle(S.X, 150);
            }
        }
        std::printf("the machine's load: %s\n", qPrintable(ScreenBench::Load()));
        std::printf("the program's very first opening: %.1f ms\n",
                    veryFirst.empty() ? -1.0 : veryFirst.front());
        ScreenBench::Report("Products window, the first opening after a sign-in (ribbon click to drawn)",
                            firstOpen, firstBare, 100, ScreenBench::On::Max);
        ScreenBench::Report("Products window, a later opening", laterOpen, laterBare, 100,
                            ScreenBench::On::Max);
        std::printf("  drawings per opening: %s\n",
                    qPrintable(ScreenBench::Counted(ScreenBench::Of(openRepaints))));
        ScreenBench::Report("Reference search, the first key after an opening (key to the list drawn)",
                            firstKeys, firstKeysBare, 100, ScreenBench::On::Max);
        ScreenBench::Report("Reference search, the later keys", keys, keysBare, 100, ScreenBench::On::Max);
        std::vector<double> all = keys;
        all.insert(all.end(), firstKeys.begin(), firstKeys.end());
        std::printf("  every key: %s; over 100 ms: %zu\n",
                    qPrintable(ScreenBench::Text(ScreenBench::Of(all))), slowKeys.size());
        for (const QString &s : slowKeys)
            std::printf("    %s\n", qPrintable(s));
        const ScreenBench::Figures e = ScreenBench::Of(echoes);
        std::printf("  the key's echo drawn: %s; at once (every echo within 16 ms): %s\n",
                    qPrintable(ScreenBench::Text(e)), e.max <= 16 ? "MET" : "MISSED");
        std::printf("  drawings per key: %s\n",
                    qPrintable(ScreenBench::Counted(ScreenBench::Of(keyRepaints))));
        std::printf("  processor time of the main thread: per opening %s; per key %s\n",
                    qPrintable(ScreenBench::Text(ScreenBench::Of(openCpu))),
                    qPrintable(ScreenBench::Text(ScreenBench::Of(keyCpu))));
        if (!Operator::Messages().isEmpty())
            std::printf("messages shown: %s\n", qPrintable(Operator::Messages().join(u'|')));
        return 0;
    });
}
