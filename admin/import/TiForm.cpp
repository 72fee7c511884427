/*
 * Builds the dialog that picks a source folder, a period and the kinds of data to import, then
 * hands them to its TImportRun child, which does the reading and writing. The constructor creates
 * both pages and the buttons before it connects the progress callback and limits the dates, since
 * both use widgets made by the build routines. A click on the import button opens the source,
 * switches to the progress page, copies the boxes and dates into the run and executes it. Closing
 * the form, by whatever button, goes through done, which saves the statement log.
 */
#include "admin/import/TiForm.h"

#include "admin/import/ImportRun.h"
#include "admin/users/UsersData.h"
#include "core/datamodule/Connection.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The run is a child of the form, so Qt deletes it with the form and the progress callback, which
// captures the form, needs no disconnecting.
TiForm::TiForm(QWidget *parent) : QDialog(parent)
{
    // The import writes into the open folder: the administrator's alone, whatever road led here.
    TUsersData::CheckAdministrator();
    setWindowTitle(QStringLiteral("Importation des données"));
    Run = new TImportRun(this);
    auto *root = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("VORNA - Café, Restaurant"), this);
    header->setObjectName(QStringLiteral("Header"));
    header->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt; padding: 6px;"));
    root->addWidget(header);

    // The two pages are created without a parent; addWidget hands them to the stack, which then
    // owns them. Their order sets the indexes: 0 is the choice page shown first, 1 the progress
    // page ImportBtnClick switches to.
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    QWidget *page0 = buildChoicePage();
    QWidget *page1 = buildProgressPage();
    Pages->addWidget(page0);
    Pages->addWidget(page1);
    root->addWidget(Pages, 1);
    root->addLayout(buildButtons());

    Run->OnProgress = [this](const QString &label, int position, int maximum) {
        _Progress->setText(label);
        // A maximum of 0 would turn the QProgressBar into its endless busy display, so an empty
        // table counts as one step.
        Progress->setMaximum(qMax(1, maximum));
        Progress->setValue(position);
    };
    // Must follow the page building, because it sets the range and value of the two date edits
    // created there.
    limitPeriod();
}

QWidget *TiForm::buildChoicePage()
{
    auto *page0 = new QWidget;
    auto *p0 = new QVBoxLayout(page0);
    p0->addLayout(buildSourceRow(page0));
    p0->addWidget(buildPeriodBox(page0));
    p0->addWidget(new QLabel(QStringLiteral("Sélectionnez les entités que vous voulez importer."), page0));
    p0->addLayout(buildEntityBoxes(page0));
    p0->addStretch();
    // toggled fires only on a change, so the direct call after it brings the dependent boxes into
    // line with the initial unchecked state. Both need the boxes that buildEntityBoxes has just
    // made.
    connect(cbProduits, &QCheckBox::toggled, this, [this] { cbProduitsClick(); });
    cbProduitsClick();
    return page0;
}

QHBoxLayout *TiForm::buildSourceRow(QWidget *page0)
{
    auto *source = new QHBoxLayout;
    eFN = new QLineEdit(page0);
    eFN->setObjectName(QStringLiteral("eFN"));
    auto *browse = new QToolButton(page0);
    browse->setText(QStringLiteral("..."));
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString f =
            QFileDialog::getOpenFileName(this, QStringLiteral("Source de données"), eFN->text(),
                                         QStringLiteral("Fichier VORNA - Café, Restaurant (*.QVB);;Copie "
                                                        "compressé VORNA - Café, Restaurant (*.QVK)"));
        // A cancelled dialog returns an empty name; the path already typed or chosen is then kept.
        if (!f.isEmpty())
            eFN->setText(f);
    });
    source->addWidget(new QLabel(QStringLiteral("Source de données"), page0));
    source->addWidget(eFN, 1);
    source->addWidget(browse);
    return source;
}

// Only lays out the two edits; their limits and starting dates come later from limitPeriod.
QGroupBox *TiForm::buildPeriodBox(QWidget *page0)
{
    auto *period = new QGroupBox(QStringLiteral("Période"), page0);
    auto *pl = new QHBoxLayout(period);
    eDebut = new QDateEdit(period);
    eDebut->setObjectName(QStringLiteral("eDebut"));
    eFin = new QDateEdit(period);
    eFin->setObjectName(QStringLiteral("eFin"));
    for (QDateEdit *e : {eDebut, eFin}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    pl->addWidget(new QLabel(QStringLiteral("Début :"), period));
    pl->addWidget(eDebut);
    pl->addWidget(new QLabel(QStringLiteral("Fin :"), period));
    pl->addWidget(eFin);
    return period;
}

QGridLayout *TiForm::buildEntityBoxes(QWidget *page0)
{
    auto *grid = new QGridLayout;
    int row = 0;
    // Places a box in the grid. Column 0 takes the current row and moves the counter on; column 1
    // goes back one row, to sit beside the box just placed. So cbProduits goes to row 0 and the
    // counter becomes 1, cbClients goes to row 1 - 1 = 0, and cbPrix starts row 1. The calls below
    // must therefore keep alternating left, right.
    const auto box = [&](const char *name, const QString &caption, int column) {
        auto *c = new QCheckBox(caption, page0);
        c->setObjectName(QString::fromLatin1(name));
        grid->addWidget(c, column == 0 ? row : row - 1, column);
        if (column == 0)
            ++row;
        return c;
    };
    cbProduits = box("cbProduits", QStringLiteral("Produits"), 0);
    cbClients = box("cbClients", QStringLiteral("Clients"), 1);
    cbPrix = box("cbPrix", QStringLiteral("Prix de vente"), 0);
    cbFournisseurs = box("cbFournisseurs", QStringLiteral("Fournisseurs"), 1);
    cbPMP = box("cbPMP", QStringLiteral("PMP en cours"), 0);
    cbLiv = box("cbLiv", QStringLiteral("Bons de livraisons"), 1);
    cbDesignation = box("cbDesignation", QStringLiteral("Modifier les désignations"), 0);
    // In a Qt caption a single ampersand marks a shortcut key, so it is doubled to show one.
    cBE = box("cBE", QStringLiteral("Factures d'achat && bons d'entrées"), 1);
    cbOldPrices = box("cbOldPrices", QStringLiteral("Effacer les anciens prix"), 0);
    cBEI = box("cBEI", QStringLiteral("Dossiers d'importation"), 1);
    cbFormules = box("cbFormules", QStringLiteral("Formules"), 0);
    cbFactures = box("cbFactures", QStringLiteral("Factures client"), 1);
    cbCODEBARRE = box("cbCODEBARRE", QStringLiteral("Codes à barres"), 0);
    cbRGClient = box("cbRGClient", QStringLiteral("Règlements client"), 1);
    return grid;
}

QWidget *TiForm::buildProgressPage()
{
    auto *page1 = new QWidget;
    auto *p1 = new QVBoxLayout(page1);
    _Progress = new QLabel(page1);
    _Progress->setObjectName(QStringLiteral("_Progress"));
    Progress = new QProgressBar(page1);
    Progress->setObjectName(QStringLiteral("Progress"));
    Memo1 = new QPlainTextEdit(page1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    p1->addWidget(_Progress);
    p1->addWidget(Progress);
    p1->addWidget(Memo1, 1);
    return page1;
}

QHBoxLayout *TiForm::buildButtons()
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    ImportBtn = new QPushButton(QStringLiteral("Importer"), this);
    ImportBtn->setObjectName(QStringLiteral("ImportBtn"));
    Annuler = new QPushButton(QStringLiteral("Fermer"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    buttons->addWidget(ImportBtn);
    buttons->addWidget(Annuler);
    // The click goes through GuardSlot because ImportBtnClick rethrows what stops a running
    // import.
    connect(ImportBtn, &QPushButton::clicked, this, GuardSlot([this] { ImportBtnClick(); }));
    connect(Annuler, &QPushButton::clicked, this, [this] { reject(); });
    return buttons;
}

void TiForm::limitPeriod()
{
    // Both dates lie within the company's years.
    QDate first(2000, 1, 1), last(QDate::currentDate().year(), 12, 31);
    if (DM && DM->Entreprise && DM->Entreprise->Active()) {
        const QDateTime d = DM->Entreprise->FieldByName(QStringLiteral("DEBUT"))->AsDateTime();
        if (d.isValid())
            first = d.date();
        // FIN holds a year, not a date: 2026 gives 31/12/2026 as the last day allowed. Zero or
        // less keeps the end of the current calendar year.
        const int fin = DM->Entreprise->FieldByName(QStringLiteral("FIN"))->AsInteger();
        if (fin > 0)
            last = QDate(fin, 12, 31);
    }
    // The range is set before the dates, so the edits hold the values given below within it.
    for (QDateEdit *e : {eDebut, eFin})
        e->setDateRange(first, last);
    const int year = CurrentYear > 0 ? CurrentYear : QDate::currentDate().year();
    try {
        // The later of the two dates wins. With year 2024, a fiscal year begun on 01/07/2023 gives
        // 01/01/2024, while one begun on 01/07/2024 keeps its own start. If either fiscal date
        // throws, both edits fall back to the whole calendar year.
        eDebut->setDate(qMax(FiscalYearStart(), QDate(year, 1, 1)));
        eFin->setDate(FiscalYearEnd());
    } catch (const std::exception &) {
        eDebut->setDate(QDate(year, 1, 1));
        eFin->setDate(QDate(year, 12, 31));
    }
}

TiForm::~TiForm() = default;

void TiForm::cbProduitsClick()
{
    for (QCheckBox *c : {cbPrix, cbPMP, cbDesignation, cbOldPrices, cbFormules, cbCODEBARRE})
        c->setEnabled(cbProduits->isChecked());
}

void TiForm::ImportBtnClick()
{
    Memo1->clear();
    const QString file = eFN->text().trimmed();
    if (file.isEmpty())
        return;
    // A refusal here comes before the page changes and the button is disabled, so the user stays
    // on the choice page and can pick another file.
    try {
        if (!Run->OpenSource(file))
            return;
    } catch (const Exception &e) {
        ShowMsg(e.Message);
        return;
    }
    Pages->setCurrentIndex(1);
    ImportBtn->setEnabled(false);
    if (MF)
        MF->CloseAllWindows();
    TImportRun::Options &o = Run->Opt;
    // A box counts only when it is both checked and enabled. One of the product options left
    // checked after cbProduits was cleared is disabled, and so reads as false.
    const auto on = [](QCheckBox *c) { return c->isChecked() && c->isEnabled(); };
    o.Produits = on(cbProduits);
    o.Prix = on(cbPrix);
    o.PMP = on(cbPMP);
    o.Designation = on(cbDesignation);
    o.OldPrices = on(cbOldPrices);
    o.Formules = on(cbFormules);
    o.CodeBarre = on(cbCODEBARRE);
    o.Clients = on(cbClients);
    o.Fournisseurs = on(cbFournisseurs);
    o.Livraisons = on(cbLiv);
    o.Entrees = on(cBE);
    o.DossiersImport = on(cBEI);
    o.Factures = on(cbFactures);
    o.Reglements = on(cbRGClient);
    Run->Debut = eDebut->date();
    Run->Fin = eFin->date();
    try {
        // On failure the log is shown and the source closed before the exception goes on, so the
        // statements sent up to that point can be read on the progress page.
        Run->Execute();
    } catch (...) {
        Memo1->setPlainText(Run->Log.join(QLatin1Char('\n')));
        Run->CloseSource();
        throw;
    }
    Memo1->setPlainText(Run->Log.join(QLatin1Char('\n')));
    Run->CloseSource();
    _Progress->setText(QStringLiteral("Terminé avec succès"));
    ShowMsg(QStringLiteral("L'opération d'imporattion de données s'est déroulée avec succès."));
}

// Runs at each close, even when no import was started. The first folder where SaveLog succeeds
// ends the loop and is remembered in LogFile; when both fail, LogFile stays empty and the form
// closes all the same.
void TiForm::done(int r)
{
    // The log stays beside the program, or in the local application data when that folder
    // cannot be written.
    for (const QString &folder : {ExeFolder, LocalAppDataFolder() + QStringLiteral("qolma/")}) {
        QDir().mkpath(folder);
        if (Run->SaveLog(folder + QStringLiteral("UI.txt"))) {
            LogFile = folder + QStringLiteral("UI.txt");
            break;
        }
    }
    QDialog::done(r);
}
