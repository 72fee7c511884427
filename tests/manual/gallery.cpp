// A window showing each in-house control in each of its states, with buttons that open
// every dialog; "--shot NAME FILE" saves one picture and quits.
#include "components/ColorPicker.h"
#include "components/GMButtons.h"
#include "components/GMGradFill.h"
#include "components/GraphBtn.h"
#include "components/IceTabSet.h"
#include "components/RxToolEdit.h"
#include "components/TitleButton.h"
#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "components/qoPanel.h"
#include "components/qoProgressBar.h"
#include "components/qoSharedDraw.h"
#include "components/qoSpeedButton.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueriesXI.h"
#include "core/dialogs/Traitement.h"
#include "core/dialogs/TwoDates.h"
#include "core/dialogs/qoMessages.h"
#include "tests/support/ProgramStart.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace
{

// Sends the enter event straight to the widget, so it looks hovered without the real pointer being
// there. sendEvent() delivers before it returns, which is why the event can live on the stack.
void hover(QWidget *w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
}

// Sends a press with no release after it, which leaves the widget in its pressed state.
void press(QWidget *w)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QLabel *title(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Makes the framed box for one group of controls. The panel's own caption is emptied because the
// heading is a bold label, the first item of a vertical layout; callers add their grid below it
// through layout().
TqoPanel *section(const QString &caption, QWidget *parent, TColorScheme scheme = csSilver)
{
    auto *p = new TqoPanel(parent);
    p->setColorScheme(scheme);
    p->setCaption(QString());
    auto *lay = new QVBoxLayout(p);
    lay->setContentsMargins(8, 6, 8, 8);
    lay->setSpacing(4);
    lay->setAlignment(Qt::AlignTop);
    lay->addWidget(title(caption, p));
    return p;
}

// The constructor builds the whole window and connects the dialog buttons. States that need a
// visible window, such as hover, press and focus, are not set there but stored as small functions,
// which main runs after show() and again just before a picture. They hold plain pointers to child
// widgets, so they may be called only while the gallery exists.
struct Gallery : QWidget {
    QList<std::function<void()>> states; // re-applied once the window is shown

    // The body is a grid of two columns: buttons on the left over two rows, panels and check boxes
    // to their right, then edits beside dialogs. The empty row 3 takes the spare height, so the
    // groups are not stretched.
    Gallery()
    {
        setWindowTitle(QStringLiteral("VORNA - Café, Restaurant — Galerie des contrôles"));
        auto *root = new QVBoxLayout(this);
        root->setContentsMargins(0, 0, 0, 0);
        root->setSpacing(0);

        // A tool bar as the forms have it.
        auto *bar = new TqoPanel(this);
        bar->setColorScheme(csSky);
        bar->setFixedHeight(34);
        auto *barLay = new QHBoxLayout(bar);
        barLay->setContentsMargins(4, 3, 4, 3);
        barLay->setSpacing(2);
        // Each pair is the picture's resource name, then the caption.
        const char *names[][2] = {{"NEWELT", "Nouveau"},
                                  {"GRID_EDIT", "Modifier"},
                                  {"GRID_OK", "Valider"},
                                  {"CANCELELT", "Annuler"},
                                  {"FINDELT", "Rechercher"}};
        for (auto &n : names) {
            auto *sb = new TqoSpeedButton(QString::fromUtf8(n[1]), bar);
            sb->LoadPNG(QLatin1String(n[0]));
            sb->setColorScheme(csTransparentSky);
            sb->setFixedSize(96, 28);
            barLay->addWidget(sb);
        }
        auto *menuBtn = new TqoSpeedButton(QStringLiteral("Imprimer"), bar);
        menuBtn->setColorScheme(csTransparentSky);
        menuBtn->setDropDownButton(true);
        menuBtn->setFixedSize(96, 28);
        // Owned by the tool bar button but shared with the "Imprimer" button of the buttons group,
        // so it must not be deleted with a shorter life than either. Both belong to this window.
        auto *menu = new QMenu(menuBtn);
        menu->addAction(QStringLiteral("Bon de livraison"));
        menu->addAction(QStringLiteral("Facture"));
        menuBtn->setDropDownMenu(menu);
        barLay->addWidget(menuBtn);
        barLay->addStretch(1);
        root->addWidget(bar);

        auto *tabs = new TIceTabSet(this);
        tabs->setFixedHeight(30);
        tabs->setShowNewTab(true);
        // The four tabs cover four looks: disabled, active, modified and plain. The active index
        // is set once they have all been added.
        tabs->AddTab(QStringLiteral("Employés"))->setEnabled(false);
        tabs->AddTab(QStringLiteral("Associés"));
        tabs->AddTab(QStringLiteral("Partenaires externes"))->setModified(true);
        tabs->AddTab(QStringLiteral("Serveurs"));
        tabs->setTabIndex(1);
        root->addWidget(tabs);

        auto *body = new QWidget(this);
        auto *grid = new QGridLayout(body);
        grid->setContentsMargins(8, 8, 8, 8);
        grid->setSpacing(8);
        root->addWidget(body, 1);

        // Buttons: each scheme in its four states, and focused.
        auto *buttons = section(QStringLiteral("Boutons et modèles de couleurs"), body);
        auto *bg = new QGridLayout;
        bg->setSpacing(4);
        // The order matters: the loop below tests the column number c, so 1 is hovered, 2 pressed,
        // 3 disabled and 4 focused. A state added here also needs its case there and a higher
        // limit in that loop.
        const QStringList stateNames = {QStringLiteral("Normal"), QStringLiteral("Survolé"),
                                        QStringLiteral("Enfoncé"), QStringLiteral("Désactivé"),
                                        QStringLiteral("Focus")};
        // Headings are shifted by one because column 0 holds the scheme names.
        for (int c = 0; c < stateNames.size(); ++c)
            bg->addWidget(new QLabel(stateNames[c], buttons), 0, c + 1, Qt::AlignHCenter);
        const QList<QPair<TColorScheme, QString>> schemes = {
            {csNeoDesert, QStringLiteral("NeoDesert")},
            {csNeoSky, QStringLiteral("NeoSky")},
            {csNeoGrass, QStringLiteral("NeoGrass")},
            {csNeoSilver, QStringLiteral("NeoSilver")},
            {csNeoRose, QStringLiteral("NeoRose")},
            {csNeoSun, QStringLiteral("NeoSun")},
            {csTransparentSky, QStringLiteral("TransparentSky")}};
        // Row 0 is taken by the headings. After the seven schemes row is 8, and the extra buttons
        // that follow use that row.
        int row = 1;
        for (auto &s : schemes) {
            bg->addWidget(new QLabel(s.second, buttons), row, 0);
            for (int c = 0; c < 5; ++c) {
                auto *b = new TqoButton(
                    c == 3 ? QStringLiteral("&Supprimer") : QStringLiteral("&Enregistrer"), buttons);
                b->setColorScheme(s.first);
                b->setFixedSize(92, 26);
                // Just one button of the table, the normal one of the first scheme, gets a
                // picture.
                if (c == 0 && row == 1)
                    b->setPicture(LoadResourcePicture(QStringLiteral("GRID_OK")));
                if (c == 3)
                    b->setEnabled(false);
                bg->addWidget(b, row, c + 1);
                // The button is captured by value: b is a new pointer on each turn of the loop,
                // and the function runs long after the constructor has ended.
                if (c == 1)
                    states << [b] { hover(b); };
                if (c == 2)
                    states << [b] { press(b); };
                if (c == 4)
                    states << [b] { b->setFocus(); };
            }
            ++row;
        }
        auto *dd = new TqoButton(QStringLiteral("Imprimer"), buttons);
        dd->setColorScheme(csNeoSilver);
        dd->setDropDownButton(true);
        dd->setDropDownMenu(menu);
        dd->setFixedSize(92, 26);
        bg->addWidget(new QLabel(QStringLiteral("Menu"), buttons), row, 0);
        bg->addWidget(dd, row, 1);
        auto *pic = new TqoButton(QStringLiteral("Rechercher"), buttons);
        pic->setPicture(LoadResourcePicture(QStringLiteral("FINDELT")));
        pic->setColorScheme(csNeoSky);
        pic->setFixedSize(92, 26);
        bg->addWidget(pic, row, 2);
        auto *picOff = new TqoButton(QStringLiteral("Rechercher"), buttons);
        picOff->setPicture(LoadResourcePicture(QStringLiteral("FINDELT")));
        picOff->setColorScheme(csNeoSky);
        picOff->setFixedSize(92, 26);
        picOff->setEnabled(false);
        // Column 4 is the one headed "Désactivé" (c = 3, plus one), where this disabled button
        // belongs.
        bg->addWidget(picOff, row, 4);
        auto *gms = new TGMSButton(QStringLiteral("A&jouter"), buttons);
        // RGB32 has no alpha channel, so the glyph is handed over as an opaque picture.
        gms->SetGlyph(LoadResourcePicture(QStringLiteral("NEWELT")).convertToFormat(QImage::Format_RGB32));
        gms->setFixedSize(92, 26);
        bg->addWidget(gms, row, 3);
        // layout() returns a plain QLayout, which offers addItem() but not addLayout(). The
        // widgets in the grid were created with the panel as their parent, so nothing has to be
        // reparented here.
        buttons->layout()->addItem(bg);
        grid->addWidget(buttons, 0, 0, 2, 1);

        // Panels.
        auto *panels = section(QStringLiteral("Panneaux et bandeaux"), body);
        auto *pg = new QGridLayout;
        pg->setSpacing(4);
        const QList<QPair<TColorScheme, QString>> pschemes = {
            {csDesert, QStringLiteral("Produit")},
            {csGrass, QStringLiteral("Client")},
            {csSky, QStringLiteral("Critères de recherche")},
            {csSun, QStringLiteral("Tarifs")},
            {csRose, QStringLiteral("Alertes")},
            {csSilver, QStringLiteral("Options")}};
        // Counts the panels to place them two to a row and to pick the variations below. "Tarifs"
        // is i = 3 and lands in row 1, column 1; the six panels fill rows 0 to 2, and the gradient
        // strips take rows 3 and 4.
        int i = 0;
        for (auto &s : pschemes) {
            auto *p = new TqoPanel(panels);
            p->setColorScheme(s.first);
            p->setCaption(s.second);
            p->setFixedSize(150, 34);
            // Three panels show one extra feature each: a picture on the search criteria, a raised
            // inner bevel on the alerts and a diagonal fill on the options.
            if (i == 2)
                p->setPicture(LoadResourcePicture(QStringLiteral("FINDELT")));
            if (i == 4) {
                p->setBevelInner(bvRaised);
                p->setBevelWidth(1);
            }
            if (i == 5)
                p->setFillDirection(fdDiagonal);
            pg->addWidget(p, i / 2, i % 2);
            ++i;
        }
        auto *strip = new TGMGradFill(panels);
        strip->setCaption(QStringLiteral("Identification du tiers"));
        strip->setStartColor(rgb(0x4D96F0));
        strip->setEndColor(clBtnFace);
        strip->setUseDColor(true);
        strip->setColor(rgb(0x0059B3));
        // The caption colour is changed through a copy of the palette, which has to be set back on
        // the widget to take effect.
        QPalette sp = strip->palette();
        sp.setColor(QPalette::WindowText, Qt::white);
        strip->setPalette(sp);
        strip->setFixedHeight(22);
        pg->addWidget(strip, 3, 0, 1, 2);
        auto *strip2 = new TGMGradFill(panels);
        strip2->setCaption(QStringLiteral("Coordonnées"));
        strip2->setStartColor(rgb(0xD58F00));
        strip2->setEndColor(clBtnFace);
        // A dithered gradient in 16 steps, to compare with the strip above it.
        strip2->setDithered(true);
        strip2->setColorSteps(16);
        strip2->setFixedHeight(22);
        pg->addWidget(strip2, 4, 0, 1, 2);
        panels->layout()->addItem(pg);
        grid->addWidget(panels, 0, 1);

        // Check boxes and titles.
        auto *checks = section(QStringLiteral("Cases à cocher et titres"), body);
        auto *cg = new QGridLayout;
        auto *c1 = new TGMCheckBox(QStringLiteral("Gestion des lots"), checks);
        auto *c2 = new TGMCheckBox(QStringLiteral("Imprimer le ticket"), checks);
        c2->setChecked(true);
        auto *c3 = new TGMCheckBox(QStringLiteral("Etat indéterminé"), checks);
        // The third state, neither checked nor unchecked, cannot be given through setChecked(),
        // which takes a bool.
        c3->setState(cbGrayed);
        auto *c4 = new TGMCheckBox(QStringLiteral("Option désactivée"), checks);
        c4->setChecked(true);
        c4->setEnabled(false);
        auto *c5 = new TGMCheckBox(QStringLiteral("Survolée"), checks);
        auto *c6 = new TGMCheckBox(QStringLiteral("Remise client"), checks);
        // Has a second text for the unchecked state, and is left unchecked.
        c6->setDynamicCaption(true);
        c6->setDisPlayValueUnChecked(QStringLiteral("Saisie des prix : HT"));
        // Queued behind the button states, so these two run after them.
        states << [c5] { hover(c5); };
        states << [c2] { c2->setFocus(); };
        cg->addWidget(c1, 0, 0);
        cg->addWidget(c2, 0, 1);
        cg->addWidget(c3, 1, 0);
        cg->addWidget(c4, 1, 1);
        cg->addWidget(c5, 2, 0);
        cg->addWidget(c6, 2, 1);
        auto *t1 = new TTitleButton(checks);
        t1->setCaption(QStringLiteral("Mot de passe"));
        t1->setPicture(LoadResourcePicture(QStringLiteral("KEY")));
        t1->setTransparent(true);
        t1->setDrawBar(false);
        t1->setFixedSize(150, 22);
        auto *t2 = new TTitleButton(checks);
        t2->setCaption(QStringLiteral("Utilisateur, trice"));
        t2->setPicture(LoadResourcePicture(QStringLiteral("USER")));
        // A TColor keeps red in its lowest byte and blue in the third. This one is a light green
        // either way round, but the 0x00B2B2FF used for the next title is a light red, not a blue.
        t2->setTitleColor(fromTColor(0x00B2D9B2));
        t2->setFixedSize(150, 22);
        auto *t3 = new TTitleButton(checks);
        t3->setCaption(QStringLiteral("Titre désactivé"));
        t3->setPicture(LoadResourcePicture(QStringLiteral("USER")));
        t3->setTitleColor(fromTColor(0x00B2B2FF));
        t3->setEnabled(false);
        t3->setFixedSize(150, 22);
        cg->addWidget(t1, 3, 0);
        cg->addWidget(t2, 3, 1);
        cg->addWidget(t3, 4, 0);
        auto *colour = new TColorBtn(checks);
        colour->setActiveColor(Qt::red);
        // A row of its own, so the label and the colour button stay together in one grid cell,
        // with the stretch pushing them to the left.
        auto *colourRow = new QHBoxLayout;
        colourRow->addWidget(new QLabel(QStringLiteral("Couleur :"), checks));
        colourRow->addWidget(colour);
        colourRow->addStretch(1);
        cg->addLayout(colourRow, 4, 1);
        checks->layout()->addItem(cg);
        grid->addWidget(checks, 1, 1);

        // Edits and progress bars.
        auto *edits = section(QStringLiteral("Saisies et barres de progression"), body);
        auto *eg = new QGridLayout;
        eg->addWidget(new QLabel(QStringLiteral("N° du bon :"), edits), 0, 0);
        auto *num = new TIntEditor(edits);
        num->setMinValue(1);
        num->setValue(1024);
        eg->addWidget(num, 0, 1);
        eg->addWidget(new QLabel(QStringLiteral("Date :"), edits), 0, 2);
        auto *date = new TDateEdit(edits);
        // A leap day, which QDate accepts because 2024 is a leap year.
        date->setDate(QDate(2024, 2, 29));
        eg->addWidget(date, 0, 3);
        eg->addWidget(new QLabel(QStringLiteral("Référence :"), edits), 1, 0);
        auto *combo = new TComboEdit(edits);
        combo->setText(QStringLiteral("CAF-001"));
        eg->addWidget(combo, 1, 1);
        eg->addWidget(new QLabel(QStringLiteral("Montant :"), edits), 1, 2);
        auto *calc = new TRxCalcEdit(edits);
        calc->setValue(1250.5);
        eg->addWidget(calc, 1, 3);
        edits->layout()->addItem(eg);
        auto *bars = new QGridLayout;
        bars->setSpacing(3);
        const QStringList barNames = {
            QStringLiteral("Desert"),  QStringLiteral("Grass"),  QStringLiteral("Silver"),
            QStringLiteral("Sky"),     QStringLiteral("Rose"),   QStringLiteral("Sun"),
            QStringLiteral("Hackers"), QStringLiteral("Night"),  QStringLiteral("Velvet"),
            QStringLiteral("Metal"),   QStringLiteral("Violet"), QStringLiteral("Tobec")};
        // The names follow the scheme enum from value 1 on, so the order here must match it: k = 0
        // is scheme 1, "Desert". Positions rise by 7 from 15 to 92 for the twelfth bar, so the
        // bars show different fill lengths; they are laid out three to a row.
        for (int k = 0; k < barNames.size(); ++k) {
            auto *pb = new TqoProgressBar(edits);
            pb->setColorScheme(TqoProgressBar::TColorScheme(k + 1));
            pb->setPosition(15 + 7 * k);
            pb->setFixedHeight(14);
            pb->setToolTip(barNames[k]);
            bars->addWidget(pb, k / 3, k % 3);
        }
        edits->layout()->addItem(bars);
        grid->addWidget(edits, 2, 0);

        // Dialogs.
        auto *dialogs = section(QStringLiteral("Dialogues"), body);
        auto *dg = new QGridLayout;
        const QStringList kinds = {QStringLiteral("Avertissement"), QStringLiteral("Erreur"),
                                   QStringLiteral("Information"), QStringLiteral("Confirmation"),
                                   QStringLiteral("Message")};
        // k is both the place of the button and the kind given to showKind(), so the captions
        // above must stay in the order of the texts there. The five buttons take rows 0 and 1.
        for (int k = 0; k < 5; ++k) {
            auto *b = new TqoButton(kinds[k], dialogs);
            b->setColorScheme(csNeoSilver);
            b->setFixedSize(110, 26);
            // k is captured by value, since the click comes after the loop is over.
            connect(b, &TqoButton::clicked, this, [k] { showKind(k); });
            dg->addWidget(b, k / 3, k % 3);
        }
        // Adds a button that runs f when clicked. The helper captures by reference and is used
        // only within this constructor, whereas f is copied into the connection and so survives
        // it. Rows start at 2, below the message buttons.
        auto addDialog = [&](const QString &caption, int r, int c, std::function<void()> f) {
            auto *b = new TqoButton(caption, dialogs);
            b->setColorScheme(csNeoDesert);
            b->setFixedSize(110, 26);
            connect(b, &TqoButton::clicked, this, f);
            dg->addWidget(b, r, c);
        };
        // These buttons are for looking at the dialogs: the variable supplies the starting value,
        // and whatever is entered is dropped when the function returns.
        addDialog(QStringLiteral("Saisie de texte"), 2, 0, [] {
            QString v = QStringLiteral("Caisse principale");
            AskText(QStringLiteral(
                        "Vous avez choisi d'ajouter ce dossier aux favoris\rDésigner un nom pour ce dossier"),
                    v);
        });
        addDialog(QStringLiteral("Remise"), 2, 1, [] {
            double v = 10;
            AskAmountOrPercent(QStringLiteral("Valeur de la remise"), v, true, true);
        });
        addDialog(QStringLiteral("Observation"), 2, 2, [] {
            QString v = QStringLiteral("Livrer avant midi");
            AskNote(QStringLiteral("Observation"), v, true);
        });
        // DeuxDates and Operations are globals that main creates before the gallery. They are read
        // at the time of the click, not when the button is built.
        addDialog(QStringLiteral("Période"), 3, 0, [] { DeuxDates->exec(); });
        addDialog(QStringLiteral("Traitement"), 3, 1, [] {
            Operations->Ecrire(QStringLiteral("Ouverture de la table"), QStringLiteral("PRODUITS"));
            Operations->Progress->setPosition(40);
            Operations->Progress->show();
            Operations->show();
            // show() returns at once, so a timer takes the window away after 2.5 seconds. With
            // Operations as the context object, the call is dropped if the window has been
            // destroyed by then.
            QTimer::singleShot(2500, Operations, &QWidget::hide);
        });
        dialogs->layout()->addItem(dg);
        grid->addWidget(dialogs, 2, 1);
        grid->setRowStretch(3, 1);
    }

    // Shows the sample message of kind k and returns the answer of MsgDlg. k indexes both tables
    // and is passed on as the kind, so it must be from 0 to 4.
    static int showKind(int k)
    {
        static const char *texts[] = {"Le stock de cet article est insuffisant.",
                                      "Suppression impossible.\rCe produit figure sur des documents déjà "
                                      "validés.\rImpossible de continuer",
                                      "Sauvegarde réussie",
                                      "Désirez vous faire une copie locale de votre travail?",
                                      "Exécution du script terminée."};
        // The button set for each kind: the confirmation, k = 3, is the one question among the
        // texts and uses 11, the others use 4.
        static const int sets[] = {4, 4, 4, 11, 4};
        return MsgDlg(QString::fromUtf8(texts[k]), k, sets[k]);
    }
};

// Grabs the modal dialog opened by open() into file, then closes it.
int shotOfModal(const QString &file, const std::function<void()> &open)
{
    // Armed before open() is called, because a modal dialog blocks there in its own event loop;
    // that loop is what fires the timer, 300 ms later, with the dialog on screen.
    QTimer::singleShot(300, [file] {
        QWidget *w = QApplication::activeModalWidget();
        // Falls back on the active window when nothing modal is open; if there is none either, no
        // file is written.
        if (!w)
            w = QApplication::activeWindow();
        if (w) {
            w->grab().save(file);
            // Ends the dialog with result 2, which lets the blocked open() return. A window that
            // is not a QDialog is saved but left open.
            if (auto *d = qobject_cast<QDialog *>(w))
                d->done(2);
        }
    });
    open();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("VORNA - Café, Restaurant"));
    // Set before the first widget is created, because widgets and QLocale objects take the default
    // locale when they are made. Numbers and dates formatted with it then follow French usage,
    // with a decimal comma.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(LoadResourcePicture(QStringLiteral("APPICON")))));
    UIFontSize = 9;
    InstallMessageHooks();
    // Both shared dialogs must exist before a gallery button or a "--shot" name uses them. The
    // fiscal year chosen, 2024, is the last one of the range given.
    DeuxDates = new TDeuxDates;
    DeuxDates->SetCompanyRange(QDate(2019, 9, 1), 2024);
    DeuxDates->SetFiscalYear(2024);
    Operations = new TOperations;

    Gallery g;
    g.resize(1180, 580);
    g.show();
    // Run after show(), as focus and hover need a visible window.
    for (auto &s : g.states)
        s();

    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--shot"));
    // Both a name and a file must follow "--shot". With "--shot main" alone, at is 1 and the list
    // has 3 entries, so 1 + 2 >= 3 and the gallery simply opens for use by hand.
    if (at < 0 || at + 2 >= args.size())
        return app.exec();
    const QString name = args[at + 1], file = args[at + 2];
    // The function captures name and file by reference; they are locals of main and remain valid
    // while exec() runs.
    QTimer::singleShot(200, [&] {
        // Applied a second time because events since the first pass, such as the real pointer or
        // the window's activation, may have undone a hover or moved the focus.
        for (auto &s : g.states)
            s();
        if (name == QLatin1String("main")) {
            // Renders the window itself and not the screen, so other windows lying over it do not
            // show.
            g.grab().save(file);
        } else if (name.startsWith(QLatin1String("msg"))) {
            // The digits after "msg" choose the kind: "msg3" shows the confirmation. A name
            // without digits gives 0, the warning.
            shotOfModal(file, [&] { Gallery::showKind(name.mid(3).toInt()); });
        } else if (name == QLatin1String("asktext")) {
            // Returns only after the dialog has been saved and closed, so the quit timer at the
            // end starts after that.
            shotOfModal(file, [] {
                QString v = QStringLiteral("Caisse principale");
                AskText(
                    QStringLiteral(
                        "Vous avez choisi d'ajouter ce dossier aux favoris\rDésigner un nom pour ce dossier"),
                    v);
            });
        } else if (name == QLatin1String("asknumber")) {
            shotOfModal(file, [] {
                double v = 10;
                AskAmountOrPercent(QStringLiteral("Valeur de la remise"), v, true, true);
            });
        } else if (name == QLatin1String("asknote")) {
            shotOfModal(file, [] {
                QString v = QStringLiteral("Livrer avant midi\rSonner deux fois");
                AskNote(QStringLiteral("Observation"), v, true);
            });
        } else if (name == QLatin1String("dates")) {
            shotOfModal(file, [] { DeuxDates->exec(); });
        } else if (name == QLatin1String("operations")) {
            // This window is not modal and show() does not block, so shotOfModal() is not used; a
            // separate timer takes the picture after 200 ms, once it has been painted.
            Operations->Ecrire(QStringLiteral("Ouverture de la table"), QStringLiteral("PRODUITS"));
            Operations->Progress->setPosition(40);
            Operations->Progress->show();
            Operations->show();
            QTimer::singleShot(200, [file] { Operations->grab().save(file); });
        } else if (name == QLatin1String("palette")) {
            // Made a child of the gallery so that it outlives this block, since its palette is
            // still open when the timer fires. The palette pointer and the file name are captured
            // by value for the same reason.
            auto *btn = new TColorBtn(&g);
            btn->move(10, 10);
            btn->show();
            TColPickDlg *dlg = btn->DropDown();
            QTimer::singleShot(200, [dlg, file] { dlg->grab().save(file); });
        }
        // Leaves 800 ms, enough for the 200 ms timers of the two branches above to fire first. An
        // unknown name matches no branch: nothing is saved and the program still quits.
        QTimer::singleShot(800, &app, &QApplication::quit);
    });
    return app.exec();
}
