#pragma once

// Rows the report tests print from, put in the demo folder before sign-in.

#include "tests/support/Operator.h"

#include "core/mainwindow/TMF.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <memory>

namespace ReportSteps
{

// A till ticket of today, ticket 900001: two coffees and a Coca-Cola.
inline bool TodaysTillTicket()
{
    return Operator::Exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, EXERCICE, DETAIL, "
                                         "COMMERCIAL, CLIENT, OPDATE, MP, PRIX) "
                                         "VALUES (900001, 1, 3, EXTRACT(YEAR FROM CURRENT_DATE), 1, 1, "
                                         "2147483647, CURRENT_DATE, 1, 1)")) &&
           Operator::Exec(
               QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, MPRIX, TVA) "
                              "VALUES (900001, 1, 1, 1, 2, 1, 1.7273, 1, 10)")) &&
           Operator::Exec(
               QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, MPRIX, TVA) "
                              "VALUES (900001, 2, 2, 4, 1, 1, 3.4545, 1, 10)"));
}

// A report of the "Editions" catalogue beside the shipped ones: Name.xfr holding Xfr, and its
// template folder. The run's program folder sees the shipped catalogue through a link, which
// becomes a folder of links first, so that the report is written for this run alone. Before
// sign-in, which builds the menu.
inline bool CatalogueReport(const QString &Name, const QString &Xfr)
{
    const QString catalogue = TMF::ProgramFolder + QStringLiteral("Impressions");
    const QFileInfo link(catalogue);
    if (link.isSymLink()) {
        const QString shipped = link.symLinkTarget();
        if (!QFile::remove(catalogue) || !QDir().mkpath(catalogue))
            return false;
        for (const QFileInfo &f : QDir(shipped).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (!QFile::link(f.absoluteFilePath(), catalogue + QLatin1Char('/') + f.fileName()))
                return false;
    }
    QFile file(catalogue + QLatin1Char('/') + Name + QStringLiteral(".xfr"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Xfr.toUtf8()) < 0)
        return false;
    return QDir().mkpath(catalogue + QLatin1Char('/') + Name);
}

// The next file dialog answered with Name typed over the name it proposes; the flag turns
// true once it was.
inline std::shared_ptr<bool> SaveAs(const QString &Name)
{
    auto chosen = std::make_shared<bool>(false);
    Operator::OnDialog([chosen, Name](QWidget *d) {
        auto *files = qobject_cast<QFileDialog *>(d);
        auto *edit = files ? files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!edit || !Operator::FocusOn(edit))
            return false;
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(Name);
        *chosen = true;
        return true;
    });
    return chosen;
}

} // namespace ReportSteps
