#pragma once

// A restaurant folder ready for the till: a copy of the template with the company row,
// three products with barcodes and prices, a room with two tables, two kitchens, the
// users, the data module signed in, the report module and runner with every print job
// written as a PDF named after its printer, and the message boxes answered by the test.

#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "core/datamodule/Globals.h"
#include "core/session/Passwords.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/reports/_reports.h"
#include "core/dialogs/qoMessages.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/Registry.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/TestFolder.h"
#include "tests/support/DialogAnswerer.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

struct TillFixture {
    TestFolder folder;
    QTemporaryDir work;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrDM> reports;
    std::unique_ptr<TrepForm> runner;
    std::unique_ptr<TDataScript> script;
    QSqlDatabase other; // a second workstation
    QStringList messages;
    QList<int> answers; // answers of the questions in order; Oui (6) when none is left
    DialogAnswerer answerer;
    bool ok = false;

    // Products: 101 "Café" 50, 102 "Croissant" 30, 103 "Jus" 20 (tariff 1, without tax),
    // barcodes "111", "222", "333"; kitchens 501 "Bar" (café, jus) and 502 "Cuisine"
    // (croissant). Room 1 holds tables 10 "T1" and 11 "T2".
    explicit TillFixture(const QString &typeGest = QStringLiteral("0"))
    {
        if (!folder.isValid())
            return;
        Registry::setFileName(work.filePath(QStringLiteral("registry.ini")));
        qputenv("XDG_DATA_HOME", work.filePath(QStringLiteral("data")).toUtf8());
        folder.exec(
            QStringLiteral("INSERT INTO ENTREPRISE (CODE, DBVERSION, DEBUT, FIN, TG, PREFIXE, TYPEGEST, "
                           "MODULES, RSENTREPRISE) VALUES (0, 131, '2020-01-01', %1, 0, '', %2, 0, "
                           "'Café des Arts')")
                .arg(QDate::currentDate().year())
                .arg(typeGest));
        folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET COURANT=%1 WHERE CODE=1")
                        .arg(QDate::currentDate().year()));
        addUser(2, QStringLiteral("Karim"), QStringLiteral("COURANT=%1").arg(QDate::currentDate().year()));
        addUser(3, QStringLiteral("Lina"), QStringLiteral("COURANT=%1").arg(QDate::currentDate().year()));
        folder.exec(QStringLiteral("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (501, 'Bar', 38)"));
        folder.exec(QStringLiteral("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (502, 'Cuisine', 38)"));
        addProduct(101, QStringLiteral("CAF"), QStringLiteral("Café"), 50, QStringLiteral("111"), 501);
        addProduct(102, QStringLiteral("CRO"), QStringLiteral("Croissant"), 30, QStringLiteral("222"), 502);
        addProduct(103, QStringLiteral("JUS"), QStringLiteral("Jus"), 20, QStringLiteral("333"), 501);
        folder.exec(
            QStringLiteral("INSERT INTO TABLES (CODE, LIBELLE, SALLE, XY, COLOR, OCCUPIED, FONTCOLOR, "
                           "BOUNDCOLOR, WIDTH, HEIGHT) VALUES (10, 'T1', 1, 101, 32768, 255, 16777215, "
                           "33023, 1, 1)"));
        folder.exec(
            QStringLiteral("INSERT INTO TABLES (CODE, LIBELLE, SALLE, XY, COLOR, OCCUPIED, FONTCOLOR, "
                           "BOUNDCOLOR, WIDTH, HEIGHT) VALUES (11, 'T2', 1, 301, 32768, 255, 16777215, "
                           "33023, 2, 1)"));

        ExeFolder = TestFolder::programFolder();
        MessagesFile = ExeFolder + QStringLiteral("Messages.fr");
        ServerCharSet = QStringLiteral("UNICODE_FSS");
        DbServer.clear();
        DbFolder = folder.folder();
        DbName = QStringLiteral("QVK_TEST");
        InitFileKinds();
        DefaultPrinterName = QStringLiteral("Imprimante par défaut");
        answerer.OnMessage([this](const TShownDialog &d) {
            messages << d.Text;
            return d.Either(answers.isEmpty() ? 6 : answers.takeFirst());
        });
        // Refusals reach the operator as the program's handler shows them: in a message box.
        SetGuardHandler([](std::exception_ptr e) {
            if (!IsAbort(e))
                MsgDlg(ExceptionText(e), mtError, mbOK);
        });
        dm = std::make_unique<TDM>();
        reports = std::make_unique<TfrDM>();
        runner = std::make_unique<TrepForm>();
        script = std::make_unique<TDataScript>();
        RegisterReportScriptFunctions();
        registerReportRunnerService();
        Service<IReportRunner>::Get()->RouteOutputToPdf(pdfFolder());
        other = folder.open();
        ok = other.isOpen();
    }

    ~TillFixture()
    {
        if (Service<IReportRunner>::Available())
            Service<IReportRunner>::Get()->RouteOutputToPdf(QString());
        runner.reset();
        reports.reset();
        script.reset();
        dm.reset();
        SetGuardHandler(nullptr);
        UserCode = 0;
    }

    QString pdfFolder() const { return work.filePath(QStringLiteral("pdf")); }

    void addUser(int code, const QString &name, const QString &extra)
    {
        folder.exec(
            QStringLiteral("INSERT INTO COMMERCIAUX (CODE, COMMERCIAL, NATURE, MOTDEPASSE, P2, CAISSE, MP) "
                           "VALUES (%1, '%2', 0, 'X', 0, 1, 1)")
                .arg(code)
                .arg(name));
        if (!extra.isEmpty())
            folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET %1 WHERE CODE=%2").arg(extra).arg(code));
    }

    void addProduct(int code, const QString &ref, const QString &d, double price, const QString &barcode,
                    int kitchen)
    {
        folder.exec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, LOT, JUMELABLE, PRINTON) "
                           "VALUES (%1, '%2', '%3', 1, 0, 0, 0, %4)")
                .arg(code)
                .arg(ref, d, kitchen ? QString::number(kitchen) : QStringLiteral("NULL")));
        folder.exec(
            QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR, REMISE, QX) VALUES "
                           "(%1, 1, 1, %2, 0, 1)")
                .arg(code)
                .arg(price));
        folder.exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('%1', %2)")
                        .arg(barcode)
                        .arg(code));
    }

    // Signs user Code in without the dialog.
    bool signIn(int code)
    {
        UserCode = code;
        if (!dm->ConnectToDB(false))
            return false;
        dm->Entreprise->Open();
        dm->OpenDataSets();
        return DataSetsOpen;
    }

    QVariant value(const QString &sql)
    {
        QSqlQuery q(other);
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }
    bool exec(const QString &sql)
    {
        QSqlQuery q(other);
        const bool done = q.exec(sql);
        if (!done)
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return done;
    }

    // The files printed so far, by name.
    QStringList pdfs() const
    {
        return QDir(pdfFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }
    QString pdfText(const QString &name) const
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QDir(pdfFolder()).filePath(name), QStringLiteral("-")});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

// The French text of the exception a call raises; "<none>" when it raises nothing.
template <typename F> QString raisedText(F &&f)
{
    try {
        f();
    } catch (const EAbort &) {
        return QStringLiteral("<abort>");
    } catch (const Exception &e) {
        return e.Message;
    }
    return QStringLiteral("<none>");
}

#include "components/qoButton.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "sales/till/DataVAC.h"
#include "sales/till/TillLayout.h"
#include "sales/till/VAC.h"
#include "sales/till/regCaisse.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QStackedWidget>

// The till of a signed-in user, shown offscreen on the counter's new ticket.
inline std::unique_ptr<TVAC> openTill(TillFixture &fx, int user)
{
    if (!fx.signIn(user))
        return nullptr;
    auto till = std::make_unique<TVAC>();
    till->resize(1200, 760);
    till->show();
    if (!QTest::qWaitForWindowExposed(till.get()))
        return nullptr;
    till->eCB->setFocus();
    return till;
}

// A barcode rung as the till's Enter rings it; the keys themselves are driven through the
// whole program (operator tests).
inline void ring(TVAC &till, const QString &barcode)
{
    till.eCB->setText(barcode);
    till.EnterBarcode();
}

inline double currentQte(TVAC &till)
{
    return till.Data->Lines->FieldByName(QStringLiteral("QTE"))->AsFloat();
}
