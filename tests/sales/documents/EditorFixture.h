#pragma once

// The signed-in folder with the report engine ready, for the sales editors driven by keys:
// a runner that prints one template by name into PDF files, and the key helpers.

#include "DocumentFixture.h"
#include "tests/support/ReportCapture.h"

#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "core/reports/_reports.h"
#include "core/dialogs/qoMessages.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/Guard.h"
#include "platform/Registry.h"
#include "components/Recherche.h"
#include "sales/documents/BLU.h"
#include "sales/documents/Facture.h"
#include "sales/documents/SalesEditor.h"

#include <QLineEdit>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

struct EditorFixture : DocumentFixture {
    QTemporaryDir work;
    QStringList errors;
    std::unique_ptr<ReportPrinting> printing;

    EditorFixture()
    {
        if (ok)
            printing = std::make_unique<ReportPrinting>(work.path(), errors);
    }
    ~EditorFixture() { MsgDlgTestHook = nullptr; }
    QString failures() const { return errors.join(QLatin1Char('\n')); }
};

inline void Type(QWidget *W, const QString &Text)
{
    QTest::keyClicks(W, Text);
}

inline void Key(QWidget *W, Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier)
{
    QTest::keyClick(W, K, M);
}

inline QWidget *Focused()
{
    return QApplication::focusWidget();
}

// A product line typed on the new-product row: reference, quantity, price, each with Enter.
inline void TypeLine(TSalesEditor &w, const QString &Ref, const QString &Qty, const QString &Price)
{
    QCOMPARE(Focused(), static_cast<QWidget *>(w.rxRef));
    Type(w.rxRef, Ref);
    Key(w.rxRef, Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.QteEdit));
    Type(w.QteEdit, Qty);
    Key(w.QteEdit, Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.PUEdit));
    Type(w.PUEdit, Price);
    Key(w.PUEdit, Qt::Key_Return);
}

// The delivery-note (or product invoice) editor shown over the folder.
inline std::unique_ptr<TSalesEditor> ShownEditor(bool Invoice)
{
    std::unique_ptr<TSalesEditor> w;
    if (Invoice)
        w = std::make_unique<TFactureF>();
    else
        w = std::make_unique<TBLF>();
    w->resize(1300, 760);
    w->show();
    return w;
}

// A new document begun by keys for the customer of code Customer (Ctrl++, Enter on the
// number, the customer's code).
inline void BeginDocument(TSalesEditor &w, const QString &Customer)
{
    QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Key(w.eCODE, Qt::Key_Return);
    w.rxClient->setFocus();
    Type(w.rxClient, Customer);
    Key(w.rxClient, Qt::Key_Return);
}
