/*
 * Prints, previews or designs a report template for the caller's document, and drives the dialog
 * in which the operator chooses the template. PrintByName, PrintOrPreview and PrintReport all end
 * in run, which fills a TReportJob with file lookups and callbacks: ToutFiltrer rewrites the SQL
 * text, Event makes views, and a last callback sends the finished report to its output. In the
 * dialog, FormShow fills the widgets, a change of selection goes through SelectFile and
 * FichiersChange, and FormClose undoes the bindings. ReportFolder, LoadedDataSet and the one-row
 * table Comptes are shared by these steps. LoadedDataSet has to be set again before each
 * ShowModal, because FormClose clears it.
 */
#include "admin/TrepForm.h"
#include "core/session/OptionNames.h"

#include "admin/ReportFiles.h"
#include "admin/ReportJob.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/dialogs/SQLEditor.h"
#include "platform/Guard.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "core/reports/_reports.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Registry.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSetSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

#include <set>

TrepForm *repForm = nullptr;
int ReportBankAccount = 0;

namespace
{

// Label of row 0 in the Printers combo. It is not a printer name, so PrintReport and SelectPrinter
// translate it before use.
const QString DefaultPrinterItem = QStringLiteral("Par défaut");
const QString OptionsKey = QStringLiteral("SOFTWARE/ZQ/N8/CONFIG/Editer");

// Gives 0 for a missing or closed table, an empty one, an unknown field or a null value. Callers
// can therefore read a pick before the operator has made one, and 0 means "nothing chosen" in the
// pickers and in the SQL.
int pickValue(TClientDataSet *comptes, const char *field)
{
    if (!comptes || !comptes->Active() || comptes->IsEmpty())
        return 0;
    TField *f = comptes->FindField(QString::fromLatin1(field));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

} // namespace

TrepForm::TrepForm(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("repForm"));
    // The first instance takes the global pointer; a later one leaves it alone, and the destructor
    // clears it only when it points to the object being destroyed.
    if (!repForm)
        repForm = this;
    restoreOptions();
}

TrepForm::~TrepForm()
{
    // The dialog is a child of whatever window was active when it was made, not of this object, so
    // it is deleted here. The QPointer is already null if that window took the dialog with it.
    delete m_dialog.data();
    if (repForm == this)
        repForm = nullptr;
}

// ---- Criteria of the dialog ---------------------------------------------------------------

void TrepForm::PrepareData()
{
    // An open table is kept as it is, so the operator's picks survive from one showing of the
    // dialog to the next.
    if (Comptes && Comptes->Active())
        return;
    if (!Comptes) {
        Comptes = new TClientDataSet(this);
        Comptes->setObjectName(QStringLiteral("Comptes"));
        Comptes->FieldDefs() = {
            TFieldDef(QStringLiteral("CODE"), ftInteger), TFieldDef(QStringLiteral("Groupe"), ftInteger),
            TFieldDef(QStringLiteral("Prix"), ftInteger), TFieldDef(QStringLiteral("MP"), ftInteger)};
    }
    Comptes->CreateDataSet();
    // The defaults are set on the fields, so they come after CreateDataSet. They concern rows
    // appended later: while the table is still empty, pickValue returns 0 for Prix, not 1.
    Comptes->FieldByName(QStringLiteral("Groupe"))->setDefaultExpression(QStringLiteral("0"));
    Comptes->FieldByName(QStringLiteral("Prix"))->setDefaultExpression(QStringLiteral("1"));
    QString mp;
    if (DM && DM->Agents && DM->Agents->Active())
        if (TField *f = DM->Agents->FindField(QStringLiteral("MP")); f && !f->IsNull())
            mp = QString::number(f->AsInteger());
    Comptes->FieldByName(QStringLiteral("MP"))->setDefaultExpression(mp);
}

// ---- Printing ----------------------------------------------------------------------------

QString TrepForm::RememberedPrinter(const QString &FileName) const
{
    // An unreadable entry and an empty one both lead to the default printer. SelectPrinter relies
    // on this when it stores an empty name for "default".
    bool ok = false;
    const QString printer = ReadReportPrinter(ReportFolder, FileName, &ok);
    return ok && !printer.isEmpty() ? printer : DefaultPrinterName;
}

void TrepForm::PrintByName(const QString &FileName, const QString &PrinterToUse, int Copies)
{
    const QString printer = PrinterToUse.isEmpty() ? RememberedPrinter(FileName) : PrinterToUse;
    // A count of 0 or less prints one copy. The count travels in m_copies because run has no
    // parameter for it.
    m_copies = qMax(1, Copies);
    // Puts m_copies back to 1 on leaving the method, also when run throws, so that a request for 3
    // copies does not carry over into a later preview-or-print call.
    struct Reset {
        int &copies;
        ~Reset() { copies = 1; }
    } reset{m_copies};
    run(FileName, Output::PrintNow, printer);
}

bool TrepForm::PrintOrPreview(const QString &FileName)
{
    const QString printer = RememberedPrinter(FileName);
    const bool named = !printer.isEmpty() && printer != DefaultPrinterName;
    // A printer remembered by name must itself be installed; for the default one it is enough that
    // the system has a default printer.
    const bool missing =
        named ? QPrinterInfo::printerInfo(printer).isNull() : QPrinterInfo::defaultPrinter().isNull();
    // With an OutputHook the output goes to the hook instead of a printer, so a missing printer
    // does not matter.
    if (TReportJob::OutputHook || !missing) {
        PrintByName(FileName);
        return true;
    }
    // Nothing to print on: the operator still gets the document, to print elsewhere or keep.
    run(FileName, Output::Preview, QString());
    return false;
}

void TrepForm::PrintReport(int Mode)
{
    // Set before the run, since the report's script functions read it while the report is being
    // made. isHidden tells whether the picker itself was hidden, whatever the state of the dialog
    // around it; a folder without a bank picker gives account 0.
    ReportBankAccount = pBanque && !pBanque->isHidden() ? pickValue(Comptes, "CODE") : 0;
    const QString report = selectedReport();
    if (!Etats || Etats->count() == 0 || report.isEmpty())
        throw Exception(QStringLiteral("Aucun état n'a été detecté."));
    QString printer = Printers ? Printers->currentText() : QString();
    if (printer.isEmpty() || printer == DefaultPrinterItem)
        printer = DefaultPrinterName;
    run(report, Mode == 0 ? Output::Design : Output::Dialog, printer);
    // Reached only when the run did not throw, so a failed print leaves the dialog open. Accepting
    // it emits finished, which runs FormClose and clears LoadedDataSet; PrintList has to switch
    // this off between documents.
    if (Mode != 0 && CloseAfterPrint && m_dialog && m_dialog->isVisible())
        m_dialog->accept();
}

namespace
{
// What the output hook is told of a run to a printer.
ReportPreviewOptions hooked(const QString &Printer, bool Dialog)
{
    ReportPreviewOptions o;
    o.print.printerName = Printer;
    o.print.showDialog = Dialog;
    return o;
}
} // namespace

void TrepForm::run(const QString &report, Output output, const QString &printer)
{
    TReportJob job;
    job.QueryList = FindReportFile(ReportFolder, report, QStringLiteral(".qr"));
    job.Template = FindReportFile(ReportFolder, report, QStringLiteral(".fr3"));
    // Each line of the report's .qr list names a query: its text comes from the .sql file of that
    // name, and the line itself stays the query's name.
    job.QueryOf = [](const QString &line) {
        return TReportJob::Query{FindReportFile(ReportFolder, line, QStringLiteral(".sql")), line};
    };
    // The queries and the view scripts made through Event go through the same ToutFiltrer, so a
    // macro means the same thing in both.
    job.Filter = [this](QStringList &lines) { ToutFiltrer(lines); };
    job.MakeView = [this](const QString &view) { Event(view); };
    job.Document = LoadedDataSet;
    // Printed at once, the document on screen is the one printed: its pending change is
    // posted first, so that the printed mark does not throw it away.
    job.PostPendingEdit = output == Output::PrintNow || output == Output::Preview;
    PrinterKey = PrinterKeyOf(ReportFolder);
    // Sends the prepared report to the chosen output. The result is true for the two printing
    // outputs and false for Design and Preview, so looking at a document or editing its template
    // is not reported as a printing.
    job.Run([&](Report &r) {
        QString error;
        switch (output) {
        case Output::PrintNow:
            if (TReportJob::OutputHook) {
                // The hook is called once per copy, so 3 copies make three calls, whereas the
                // printer below gets one print request carrying the count.
                for (int copy = 0; copy < m_copies; ++copy)
                    TReportJob::OutputHook(r, hooked(printer, false), false);
            } else if (!r.print(ReportPrintOptions{printer, false, m_copies}, &error) && !error.isEmpty())
                throw Exception(error);
            return true;
        case Output::Dialog:
            if (TReportJob::OutputHook) {
                TReportJob::OutputHook(r, hooked(printer, ShowPrintDialog), false);
            } else if (ShowPrintDialog) {
                ReportPreviewOptions options;
                options.print.printerName = printer;
                options.print.showDialog = true;
                // The preview is a child of the dialog and receives the printer chosen there; with
                // showDialog on, the operator can still change it when printing.
                if (!r.showPreview(m_dialog, options, &error))
                    throw Exception(error);
            } else if (!r.print(ReportPrintOptions{printer, false, 1}, &error) && !error.isEmpty()) {
                throw Exception(error);
            }
            return true;
        case Output::Design:
            r.design(m_dialog);
            return false;
        case Output::Preview: {
            // No printer name is given, because this output is used when the wanted one is
            // missing. The parent is the active window, as the dialog may not have been created.
            ReportPreviewOptions options;
            options.print.showDialog = true;
            if (!r.showPreview(QApplication::activeWindow(), options, &error) && !error.isEmpty())
                throw Exception(error);
            return false;
        }
        }
        return false;
    });
}

// ---- Macros and views ----------------------------------------------------------------

void TrepForm::ToutFiltrer(QStringList &Source)
{
    // Without a document the lines are left untouched, macros included. The pointer is a QPointer,
    // so a dataset destroyed by its owner also reads as null here.
    TDataSet *doc = LoadedDataSet;
    if (!doc)
        return;
    ReplaceReportMacros(Source, ShowOriginalRef);
    // Both values come from the Comptes row and become 0 when nothing was picked, which keeps the
    // SQL valid.
    ReplaceAllText(Source, QStringLiteral("[\"MP\"]"), QString::number(pickValue(Comptes, "MP")));
    ReplaceAllText(Source, QStringLiteral("[GROUPE]"), QString::number(pickValue(Comptes, "Groupe")));

    // The document's numbers and dates, field by field. A name counts only whole, so
    // ":CODE" leaves ":CODEX" to the field CODEX.
    if (doc->Active()) {
        // Replaces ":" plus the upper-case field name by the value of the current row: an integer
        // field Code holding 12 turns ":CODE" into "12". A null number is written as 0.
        for (TField *f : doc->Fields()) {
            QString value;
            switch (f->DataType()) {
            case ftSmallint:
            case ftInteger:
                value = QString::number(f->IsNull() ? 0 : f->AsInteger());
                break;
            case ftFloat:
                value = FloatToSql(f->IsNull() ? 0.0 : f->AsFloat());
                break;
            case ftDate:
            case ftDateTime:
                value = DateToSql(f->AsDateTime());
                break;
            default:
                // Continues the loop over the fields, not just the switch, so text and other types
                // skip the replacement and their ":NAME" stays in the SQL.
                continue;
            }
            ReplaceWholeName(Source, QLatin1Char(':') + f->FieldName().toUpper(), value);
        }
    }

    // Strips blank lines and lines consisting of the bare word from the end. With "SELECT * FROM
    // T", "WHERE", "" the last two go; a line such as "WHERE A=1" differs from the word and stops
    // the loop.
    const auto dropTrailing = [&Source](const QString &word) {
        while (!Source.isEmpty()) {
            const QString last = Source.last().trimmed().toUpper();
            if (!last.isEmpty() && last != word)
                break;
            Source.removeLast();
        }
    };
    dropTrailing(QStringLiteral("WHERE"));
    dropTrailing(QStringLiteral("AND"));

    // Comes after the trimming, so that the criteria are applied to a text without a dangling
    // keyword at its end.
    if (doc->Active())
        ApplyCriteria(doc, Source);
}

void TrepForm::Event(const QString &View)
{
    // Other names are passed over silently, which confines the creation of views to names
    // IsReportViewName accepts.
    if (!IsReportViewName(View))
        return;
    MakeReportView(View, FindReportFile(ReportFolder, View, QStringLiteral(".View")),
                   [this](QStringList &lines) { ToutFiltrer(lines); });
}

// ---- The dialog ----------------------------------------------------------------------

QDialog *TrepForm::Dialog()
{
    // The widgets are built once and reused. If the parent window destroyed the dialog, m_dialog
    // has become null, and the code below builds a new one and reassigns the widget pointers.
    if (m_dialog)
        return m_dialog;
    auto *dlg = new QDialog(QApplication::activeWindow());
    m_dialog = dlg;
    dlg->setObjectName(QStringLiteral("repFormDialog"));
    dlg->setWindowTitle(QStringLiteral("Etats personalisés"));
    dlg->resize(780, 480);
    auto *root = new QHBoxLayout(dlg);

    Fichiers = new QTabWidget(dlg);
    Fichiers->setObjectName(QStringLiteral("Fichiers"));
    const auto list = [dlg](const char *name) {
        auto *l = new QListWidget(dlg);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Etats = list("Etats");
    Retires = list("Retires");
    Queries = list("Queries");
    Embedded = list("Embedded");
    // The order of the tabs matters: FormShow hides the page at index 4, and FichiersChange
    // enables or disables the one at index 2.
    Fichiers->addTab(Etats, QStringLiteral("Liste des états"));
    Fichiers->addTab(Retires, QStringLiteral("Etats retirés"));
    Fichiers->addTab(Queries, QStringLiteral("Requêtes"));
    Fichiers->addTab(Embedded, QStringLiteral("Requêtes imbriquées"));
    Fichiers->addTab(new QWidget(dlg), QStringLiteral("Champs optionnels"));
    root->addWidget(Fichiers, 1);

    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Imprimante :"), dlg));
    Printers = new QComboBox(dlg);
    Printers->setObjectName(QStringLiteral("Printers"));
    side->addWidget(Printers);
    auto *pickers = new QVBoxLayout;
    pickers->setSpacing(2);
    // Builds a caption and a combo inside one wrapper, so that both are shown or hidden together.
    // The combo is handed back through the reference, the wrapper as the result; it starts hidden
    // until refreshPickers finds that the folder wants it.
    const auto picker = [dlg, pickers](const QString &caption, const char *name, QComboBox *&combo) {
        auto *w = new QWidget(dlg);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(caption, w));
        combo = new QComboBox(w);
        combo->setObjectName(QString::fromLatin1(name));
        l->addWidget(combo);
        pickers->addWidget(w);
        w->hide();
        return w;
    };
    pBanque = picker(QStringLiteral("Banque :"), "Banque", Banque);
    pGroupe = picker(QStringLiteral("Groupe :"), "Groupe", Groupe);
    pModePaiement = picker(QStringLiteral("Mode de paiement :"), "ModePaiement", ModePaiement);
    side->addLayout(pickers);
    cbDialog = new QCheckBox(QStringLiteral("Afficher la boîte de dialogue d'impression"), dlg);
    cbRefOrigine = new QCheckBox(QStringLiteral("Afficher la réf. d'origine au lieu de la référence"), dlg);
    cbFermer = new QCheckBox(QStringLiteral("Fermer automatiquement après impression"), dlg);
    cbDialog->setObjectName(QStringLiteral("cbDialog"));
    cbRefOrigine->setObjectName(QStringLiteral("cbRefOrigine"));
    cbFermer->setObjectName(QStringLiteral("cbFermer"));
    side->addWidget(cbDialog);
    side->addWidget(cbRefOrigine);
    side->addWidget(cbFermer);
    side->addStretch(1);
    const auto button = [dlg, side](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, dlg);
        b->setObjectName(QString::fromLatin1(name));
        // In a QDialog an auto-default button can be pressed by Enter. Turning this off keeps
        // Enter from printing or withdrawing a report by accident.
        b->setAutoDefault(false);
        side->addWidget(b);
        return b;
    };
    btnPrint = button(QStringLiteral("Imprimer - F11"), "btnPrint");
    btnNew = button(QStringLiteral("Nouveau"), "btnNew");
    btnEdit = button(QStringLiteral("Modifier"), "btnEdit");
    btnHide = button(QStringLiteral("Retirer"), "btnHide");
    btnMenu = button(QStringLiteral("Plus"), "btnMenu");
    auto *menu = new QMenu(btnMenu);
    actPrintList = menu->addAction(QStringLiteral("Imprimer une liste"));
    btnMenu->setMenu(menu);
    auto *close = button(QStringLiteral("Fermer"), "btnClose");
    root->addLayout(side);

    // Handlers run inside the program's guard, which shows a refusal.
    const auto guard = [this](void (TrepForm::*handler)()) {
        return GuardSlot([this, handler] { (this->*handler)(); });
    };
    connect(Etats, &QListWidget::currentRowChanged, dlg, guard(&TrepForm::SelectFile));
    connect(Etats, &QListWidget::itemDoubleClicked, dlg, guard(&TrepForm::PrintMe));
    connect(Retires, &QListWidget::currentRowChanged, dlg, guard(&TrepForm::FichiersChange));
    // itemChanged is also emitted when the program itself sets a tick or a flag, which is why such
    // code raises UpdatingQueries first.
    connect(Queries, &QListWidget::itemChanged, dlg, guard(&TrepForm::QueriesClickCheck));
    // activated is emitted for a choice made by the user, not for setCurrentIndex. SelectFile can
    // therefore display a report's printer without SelectPrinter writing it back.
    connect(Printers, &QComboBox::activated, dlg, guard(&TrepForm::SelectPrinter));
    connect(Fichiers, &QTabWidget::currentChanged, dlg, guard(&TrepForm::FichiersChange));
    connect(btnPrint, &QPushButton::clicked, dlg, guard(&TrepForm::PrintMe));
    connect(btnNew, &QPushButton::clicked, dlg, guard(&TrepForm::NewMe));
    connect(btnEdit, &QPushButton::clicked, dlg, guard(&TrepForm::EditMe));
    connect(btnHide, &QPushButton::clicked, dlg, guard(&TrepForm::ShowHideFile));
    connect(actPrintList, &QAction::triggered, dlg, guard(&TrepForm::PrintList));
    connect(close, &QPushButton::clicked, dlg, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F11), dlg), &QShortcut::activated, dlg,
            guard(&TrepForm::PrintMe));
    connect(cbDialog, &QCheckBox::toggled, this, [this](bool on) { ShowPrintDialog = on; });
    connect(cbRefOrigine, &QCheckBox::toggled, this, [this](bool on) { ShowOriginalRef = on; });
    connect(cbFermer, &QCheckBox::toggled, this, [this](bool on) { CloseAfterPrint = on; });
    // Stores a picked code in Comptes, which holds a single row: the first pick appends it, later
    // ones edit it. Choosing account 7 and then group 3 gives one row with CODE 7 and Groupe 3.
    const auto pick = [this](QComboBox *combo, const char *field) {
        connect(combo, &QComboBox::activated, this, [this, combo, field]() {
            if (!Comptes || !Comptes->Active())
                return;
            if (Comptes->IsEmpty())
                Comptes->Append();
            else
                Comptes->Edit();
            Comptes->FieldByName(QString::fromLatin1(field))->setAsInteger(combo->currentData().toInt());
            Comptes->Post();
        });
    };
    pick(Banque, "CODE");
    pick(Groupe, "Groupe");
    pick(ModePaiement, "MP");
    // finished follows accept, reject and closing the window alike, so FormClose runs whichever
    // way the dialog ends, before ShowModal returns.
    connect(dlg, &QDialog::finished, this, [this]() { FormClose(); });
    return dlg;
}

int TrepForm::ShowModal()
{
    QDialog *dlg = Dialog();
    FormShow();
    return dlg->exec();
}

void TrepForm::restoreOptions()
{
    Registry reg;
    // When the key cannot be opened, the members keep the values they have; at construction these
    // are the defaults given in the class.
    if (reg.OpenKey(OptionsKey, false)) {
        ShowPrintDialog = reg.ReadBool(QStringLiteral("cbDialog"), true);
        ShowOriginalRef = reg.ReadBool(QStringLiteral("cbRefOrigine"), false);
        CloseAfterPrint = reg.ReadBool(QStringLiteral("cbFermer"), true);
    }
    // The constructor calls this before any dialog exists, so the boxes may still be null. The
    // three are created together, and testing one is enough.
    if (cbDialog) {
        cbDialog->setChecked(ShowPrintDialog);
        cbRefOrigine->setChecked(ShowOriginalRef);
        cbFermer->setChecked(CloseAfterPrint);
    }
}

void TrepForm::storeOptions()
{
    Registry reg;
    // If the key cannot be opened, the options are simply not saved; closing the dialog raises no
    // error for it.
    if (!reg.OpenKey(OptionsKey, true))
        return;
    reg.WriteBool(QStringLiteral("cbDialog"), ShowPrintDialog);
    reg.WriteBool(QStringLiteral("cbRefOrigine"), ShowOriginalRef);
    reg.WriteBool(QStringLiteral("cbFermer"), CloseAfterPrint);
}

void TrepForm::refreshPickers()
{
    // The report folder decides which pickers appear. This method shows them but does not hide the
    // others, so FormShow hides all three beforehand.
    const TReportPickers wanted = ReadReportPickers(ReportFolder);
    const auto fill = [this](QComboBox *combo, TDataSet *d, const char *label, const QString &none,
                             const char *field) {
        combo->clear();
        // The "none" row carries code 0, the value pickValue returns without a pick, so findData
        // below lands on it by itself.
        combo->addItem(none, 0);
        if (d) {
            TDM::RefreshDataSet(d);
            // The rows are read with valueAt, which takes a row number, then sorted by label; each
            // code stays paired with its label and becomes the combo's item data.
            QList<QPair<QString, int>> rows;
            for (int r = 0; r < d->RecordCount(); ++r)
                rows.append({d->valueAt(r, d->FieldByName(QString::fromLatin1(label))).toString(),
                             d->valueAt(r, d->FieldByName(QStringLiteral("CODE"))).toInt()});
            std::sort(rows.begin(), rows.end(),
                      [](const auto &a, const auto &b) { return a.first < b.first; });
            for (const auto &[text, code] : rows)
                combo->addItem(text, code);
        }
        // A code that is not in the list gives -1, which is turned into row 0.
        const int idx = combo->findData(pickValue(Comptes, field));
        combo->setCurrentIndex(idx < 0 ? 0 : idx);
    };
    if (wanted.Compte && DM) {
        fill(Banque, DM->CaissesBanques, "LIBELLE", QStringLiteral("Compte par défaut"), "CODE");
        pBanque->show();
    }
    if (wanted.Groupe && DM) {
        fill(Groupe, DM->Groupes, "RSOUNOM", QStringLiteral("Aucun groupe"), "Groupe");
        pGroupe->show();
    }
    if (wanted.MP && DM) {
        fill(ModePaiement, DM->MP, "MPAIEMENT", QStringLiteral("(Aucun)"), "MP");
        pModePaiement->show();
    }
}

void TrepForm::fillLists()
{
    Etats->clear();
    Retires->clear();
    // Every template goes into exactly one of the two lists, depending on its stored shown flag.
    for (const QString &name : ListReportFiles(ReportFolder, QStringLiteral("fr3")))
        (ReportShown(ReportFolder, name) ? Etats : Retires)->addItem(name);
    // Setting flags and check states emits itemChanged; the flag stops QueriesClickCheck from
    // taking the filling of the list for ticks made by the operator.
    UpdatingQueries = true;
    Queries->clear();
    for (const QString &name : ListReportFiles(ReportFolder, QStringLiteral("sql"))) {
        auto *item = new QListWidgetItem(name, Queries);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    UpdatingQueries = false;
    Embedded->clear();
    Embedded->addItems(ListReportFiles(ReportFolder, QStringLiteral("embedded")));
}

void TrepForm::FormShow()
{
    // Makes sure the widgets exist, since everything below uses them without testing.
    Dialog();
    PrinterKey = PrinterKeyOf(ReportFolder);
    Fichiers->setTabVisible(4, false);
    if (DefaultPrinterName.isEmpty())
        DefaultPrinterName = reportDefaultPrinterName();
    TDM::ApplyFormLook(m_dialog);
    Printers->clear();
    Printers->addItem(DefaultPrinterItem);
    Printers->addItems(reportPrinterNames());
    // Row 0 is the default-printer label and the real printers start at row 1; SelectFile counts
    // on this when it tests the index it found.
    Printers->setCurrentIndex(0);
    pBanque->hide();
    pGroupe->hide();
    pModePaiement->hide();
    // Comptes is prepared before the pickers are filled, because they position themselves on its
    // values.
    PrepareData();
    refreshPickers();
    Fichiers->setCurrentIndex(0);
    restoreOptions();
    fillLists();
    if (Etats->count() > 0)
        Etats->setCurrentRow(0);
    // Called directly as well, because with no template in the list no row change would bring the
    // ticks and buttons up to date.
    SelectFile();
    if (Queries->count() > 0)
        Queries->setCurrentRow(0);
    const bool mayEdit = IsAdmin() || RightBit(Rights::CustomReports);
    btnNew->setEnabled(mayEdit);
    btnEdit->setEnabled(mayEdit);
    // Printing a list needs a document dataset bound to the report module. The "Plus" menu holds
    // just this action, so the next line hides its button along with it.
    actPrintList->setVisible(LoadedDataSet && frDM && frDM->IsEnabled(frDM->Documents));
    btnMenu->setVisible(actPrintList->isVisible());
    FichiersChange();
}

void TrepForm::FormClose()
{
    if (frDM) {
        frDM->Unbind(frDM->Documents, QStringLiteral("PatatiPatata"));
        frDM->Unbind(frDM->EP);
        frDM->Unbind(frDM->eVides);
    }
    // The dataset belongs to the caller, so the reference is dropped and nothing is deleted or
    // closed.
    LoadedDataSet = nullptr;
    storeOptions();
    if (pBanque)
        pBanque->hide();
}

void TrepForm::FormKeyDown(int Key)
{
    if (Key == Qt::Key_F11)
        PrintMe();
}

QListWidget *TrepForm::currentList() const
{
    // Retires counts only while its own tab is in front; on the query tabs the answer is Etats.
    return Fichiers && Fichiers->currentWidget() == Retires ? Retires : Etats;
}

QString TrepForm::selectedReport() const
{
    // Looks at Etats alone, so a withdrawn report cannot be printed, copied or given a printer
    // until it has been taken back.
    if (!Etats || !Etats->currentItem())
        return QString();
    return Etats->currentItem()->text();
}

void TrepForm::SelectFile()
{
    if (!Etats)
        return;
    const QString report = selectedReport();
    if (!report.isEmpty()) {
        bool ok = false;
        QString printer = ReadReportPrinter(ReportFolder, report, &ok);
        if (!ok || printer.isEmpty())
            printer = DefaultPrinterName;
        // An index of -1 (printer not installed) or 0 selects the default row. A report without
        // its own printer shows the default printer under its real name when that name is in the
        // list.
        const int idx = Printers->findText(printer, Qt::MatchExactly);
        Printers->setCurrentIndex(idx > 0 ? idx : 0);
    }
    UpdatingQueries = true;
    // With no report selected the wanted list is empty, so the loop unticks everything instead of
    // leaving the ticks of the previous report.
    const QStringList wanted =
        report.isEmpty() ? QStringList()
                         : ReadQueryList(FindReportFile(ReportFolder, report, QStringLiteral(".qr")));
    for (int i = 0; i < Queries->count(); ++i) {
        QListWidgetItem *item = Queries->item(i);
        item->setCheckState(wanted.contains(item->text(), Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
    UpdatingQueries = false;
    FichiersChange();
}

void TrepForm::QueriesClickCheck()
{
    if (UpdatingQueries)
        return;
    const QString report = selectedReport();
    if (report.isEmpty())
        return;
    // The whole list is rebuilt from the ticks, in the order shown on screen, and saved at every
    // click; there is no separate save step.
    QStringList ticked;
    for (int i = 0; i < Queries->count(); ++i)
        if (Queries->item(i)->checkState() == Qt::Checked)
            ticked << Queries->item(i)->text();
    WriteQueryList(ReportFilePath(ReportFolder, report, QStringLiteral(".qr")), ticked);
}

void TrepForm::SelectPrinter()
{
    const QString report = selectedReport();
    if (report.isEmpty())
        return;
    QString printer = Printers->currentText();
    // The default is stored as an empty name, so the report follows the default printer if that
    // changes later instead of staying tied to today's.
    if (printer == DefaultPrinterItem || printer == DefaultPrinterName)
        printer.clear();
    WriteReportPrinter(ReportFolder, report, printer);
}

void TrepForm::ShowHideFile()
{
    QListWidget *from = currentList();
    QListWidget *to = from == Etats ? Retires : Etats;
    const int row = from->currentRow();
    if (row < 0)
        return;
    // takeItem removes the item without deleting it and leaves it to the caller; addItem below
    // hands it to the other list, so there must be no return in between.
    QListWidgetItem *item = from->takeItem(row);
    SetReportShown(ReportFolder, item->text(), to == Etats);
    to->addItem(item);
    // Keeps the selection near the removed row: taking row 2 out of 3 leaves 2 items, and qMin(2,
    // 1) selects row 1.
    if (from->count() > 0)
        from->setCurrentRow(qMin(row, from->count() - 1));
    FichiersChange();
}

void TrepForm::FichiersChange()
{
    if (!Fichiers)
        return;
    QWidget *page = Fichiers->currentWidget();
    const bool onReports = page == Etats;
    const bool onWithdrawn = page == Retires;
    QListWidget *list = onWithdrawn ? Retires : Etats;
    btnHide->setVisible((onReports || onWithdrawn) && list->currentItem());
    btnHide->setText(onWithdrawn ? QStringLiteral("Reprendre") : QStringLiteral("Retirer"));
    btnHide->setEnabled(list->count() > 0);
    // The query ticks belong to the selected report, so that tab opens only from the report list
    // with a report selected. The test for page == Queries keeps the tab enabled while it is in
    // front, as Qt moves away from a current tab that gets disabled.
    Fichiers->setTabEnabled(2, page == Queries || (onReports && Etats->currentItem()));
    const bool printable = onReports && Etats->currentItem();
    btnPrint->setVisible(printable);
    cbDialog->setVisible(printable);
    cbRefOrigine->setVisible(printable);
    cbFermer->setVisible(printable);
    btnNew->setVisible(!onWithdrawn);
    btnEdit->setVisible(!onWithdrawn);
}

void TrepForm::PrintMe()
{
    PrintReport(1);
}

void TrepForm::PrintList()
{
    TDataSet *d = LoadedDataSet;
    if (!d || !d->Active())
        return;
    // Closing is suspended during the loop: otherwise PrintReport would accept the dialog after
    // the first document, and FormClose would clear LoadedDataSet.
    const bool closeAfter = CloseAfterPrint;
    CloseAfterPrint = false;
    try {
        // Moves the caller's dataset itself, since ToutFiltrer takes its values from the current
        // row. Every row is printed with the same selected template.
        d->First();
        while (!d->Eof()) {
            PrintReport(1);
            d->Next();
        }
    } catch (...) {
        // An error ends the list at that document; the option is restored, the dialog stays open
        // and the exception goes on to the guard.
        CloseAfterPrint = closeAfter;
        throw;
    }
    // Restored before accept, because accepting runs FormClose, which saves the options; the
    // temporary false would otherwise be stored as the operator's choice.
    CloseAfterPrint = closeAfter;
    if (m_dialog)
        m_dialog->accept();
}

void TrepForm::openEditor(const QString &fileName)
{
    const QStringList folders = {ReportFolder, ExeFolder + QStringLiteral("Vues")};
    // An Exception from the editor is shown here and goes no further, so the handler that asked
    // for the editor finishes normally.
    try {
        if (EditorHook)
            EditorHook(fileName, folders);
        else
            EditSqlFile(fileName, folders);
    } catch (const Exception &e) {
        ShowMsg(e.Message);
    }
}

void TrepForm::EditMe()
{
    QWidget *page = Fichiers->currentWidget();
    if (page == Queries) {
        if (Queries->currentItem())
            openEditor(FindReportFile(ReportFolder, Queries->currentItem()->text(), QStringLiteral(".sql")));
    } else if (page == Embedded) {
        if (Embedded->currentItem())
            openEditor(
                FindReportFile(ReportFolder, Embedded->currentItem()->text(), QStringLiteral(".embedded")));
    } else {
        // Any page other than the two query tabs opens the selected template in the designer.
        PrintReport(0);
    }
}

void TrepForm::NewMe()
{
    QWidget *page = Fichiers->currentWidget();
    if (page == Queries || page == Embedded) {
        const QString ext = page == Queries ? QStringLiteral(".sql") : QStringLiteral(".embedded");
        QString name;
        if (!AskText(QStringLiteral("Veuillez introduire le nom de la nouvelle requête à créer"), name))
            return;
        name = name.trimmed();
        if (name.isEmpty())
            return;
        // The name becomes a file of this folder, nowhere else.
        if (const QString refusal = CheckNewFileName(name); !refusal.isEmpty()) {
            ShowMsg(refusal);
            return;
        }
        const QString file = ReportFilePath(ReportFolder, name, ext);
        // Tested before the file is opened, since opening with WriteOnly empties a file that
        // already exists.
        if (QFileInfo::exists(FindReportFile(ReportFolder, name, ext))) {
            ShowMsg(QStringLiteral("Une requête portant le même nom existe déjà"));
            return;
        }
        // An empty file is created first, so that the new list entry and the editor both refer to
        // something on disk.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Impossible de créer le fichier"));
        f.close();
        QListWidget *list = page == Queries ? Queries : Embedded;
        // Making the new row checkable emits itemChanged; without the flag this would rewrite the
        // selected report's query list.
        UpdatingQueries = true;
        auto *item = new QListWidgetItem(name, list);
        if (list == Queries) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        UpdatingQueries = false;
        list->setCurrentItem(item);
        openEditor(file);
        return;
    }

    // A copy of the selected template.
    const QString source = selectedReport();
    QString answer = source;
    if (!AskText(QStringLiteral("Veuillez introduire le nom du nouveau modèle d'impression à créer"), answer))
        return;
    // Drops any folder typed in front of the name and then ensures the extension: "Facture"
    // becomes "Facture.fr3", "a.FR3" is kept, and "Facture.v2" becomes "Facture.v2.fr3".
    answer = QFileInfo(answer.trimmed()).fileName();
    if (QFileInfo(answer).suffix().toLower() != QStringLiteral("fr3") ||
        !answer.toLower().endsWith(QStringLiteral(".fr3")))
        answer += QStringLiteral(".fr3");
    // Removes the 4 characters of ".fr3", present in some letter case by now, which leaves the
    // bare name used for the list and the files.
    const QString newName = answer.left(answer.size() - 4);
    if (const QString refusal = CheckNewFileName(newName); !refusal.isEmpty())
        throw Exception(refusal);
    const QString target = ReportFilePath(ReportFolder, newName, QStringLiteral(".fr3"));
    if (QFileInfo::exists(FindReportFile(ReportFolder, newName, QStringLiteral(".fr3"))))
        throw Exception(QStringLiteral("Un fichier portant le même nom existe déjà"));
    if (!source.isEmpty()) {
        // The copy starts with the same query list as its source; a source without a .qr file is
        // simply copied without one. QFile::copy does not overwrite, so a .qr already present
        // under the new name stops the creation here.
        const QString qr = FindReportFile(ReportFolder, source, QStringLiteral(".qr"));
        if (QFileInfo::exists(qr) &&
            !QFile::copy(qr, ReportFilePath(ReportFolder, newName, QStringLiteral(".qr"))))
            throw Exception(QStringLiteral("Impossible de créer le fichier de configuration"));
    }
    if (!frDM)
        new TfrDM(qApp);
    // Uses the global right after the construction above, so the TfrDM constructor is expected to
    // set frDM.
    Report *r = frDM->Reports;
    bool ok = true;
    if (!source.isEmpty())
        ok = r->loadFromFile(FindReportFile(ReportFolder, source, QStringLiteral(".fr3")));
    else
        r->setTemplate(ReportTemplate::blank());
    // The steps are chained so that the first failure skips the rest. Reloading from the target
    // leaves the shared report object on the new file rather than on its source.
    ok = ok && r->saveToFile(target) && r->loadFromFile(target);
    if (!ok)
        throw Exception(QStringLiteral("Impossible de créer le fichier"));
    Etats->addItem(newName);
    // Selecting the new row triggers SelectFile, which ticks the queries listed in the copied .qr
    // file.
    Etats->setCurrentRow(Etats->count() - 1);
}
