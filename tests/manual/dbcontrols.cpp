// A small customer card over a real table in a copy of the template folder: the data-aware
// edit, memo, rich-text editor (with its floating toolbar) and picture.
// "dbcontrols [--shot FILE.png]" saves a picture of the screen and quits.
#include "components/EDBImage.h"
#include "components/qoDBEdit.h"
#include "components/qoDBMemo.h"
#include "components/qoDataSet.h"
#include "components/qoPanel.h"
#include "components/qoRich.h"
#include "components/qoSharedDraw.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ProgramStart.h"

#include <QApplication>
#include <QBuffer>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace
{

// Draws a cup with handle and steam above a caption and returns it encoded as PNG, ready to be
// stored in the LOGO blob.
QByteArray logoPng()
{
    QImage img(240, 160, QImage::Format_RGB32);
    img.fill(QColor(250, 244, 230));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(120, 70, 30));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(70, 50, 90, 70, 12, 12);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(120, 70, 30), 8));
    // Qt counts arc angles in sixteenths of a degree, from three o'clock and counterclockwise.
    // Starting at -90 and spanning 180 gives the right half of the circle, which is the handle on
    // the cup's right side.
    p.drawArc(148, 62, 40, 40, -90 * 16, 180 * 16);
    p.setPen(QPen(QColor(160, 160, 160), 3));
    // Three wisps of steam at x = 85, 107 and 129, each the upper half of a narrow ellipse.
    for (int i = 0; i < 3; ++i)
        p.drawArc(85 + 22 * i, 15, 14, 30, 0, 180 * 16);
    p.setPen(QColor(60, 40, 20));
    QFont f = p.font();
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 124, 240, 30), Qt::AlignCenter, QStringLiteral("Café du Port"));
    // Ends painting before the image is read back for saving; the painter would otherwise still be
    // active on it.
    p.end();
    QByteArray out;
    // The buffer writes straight into out, so the array holds the PNG bytes once save() returns.
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #555;"));
    return l;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("VORNA - Café, Restaurant"));
    TestFolder folder;
    if (!folder.isValid()) {
        qWarning("%s", qPrintable(folder.errorString()));
        return 1;
    }
    folder.open(QStringLiteral("FBConnection"));
    folder.exec(
        QStringLiteral("CREATE TABLE FICHE_CLIENT (CODE INTEGER NOT NULL PRIMARY KEY, RSOUNOM VARCHAR(60), "
                       "TEL VARCHAR(30), SOLDE NUMERIC(15,2), INFOS BLOB SUB_TYPE TEXT, "
                       "LOGO BLOB SUB_TYPE BINARY)"));
    // The INSERT names no columns, so the values must follow the order of the CREATE TABLE above.
    // The two question marks are filled from the list, in order: the rich text for INFOS, then the
    // picture bytes for LOGO, which could not be written as SQL text.
    ExecSql(
        QStringLiteral("FBConnection"),
        QStringLiteral("INSERT INTO FICHE_CLIENT VALUES (1, 'Café du Port', '05 56 12 34 56', 1250.5, ?, ?)"),
        {QStringLiteral("<p>Livraison <span style=\" font-weight:700;\">le matin</span> avant "
                        "<span style=\" color:#c00000;\">8 h</span>.</p><p>Fermé le lundi.</p>"),
         logoPng()});

    QWidget form;
    form.setWindowTitle(QStringLiteral("Clients"));
    auto *grid = new QGridLayout(&form);
    auto *band = new TqoPanel(&form);
    band->setCaption(QStringLiteral("  Client"));
    band->setColorScheme(csSilver);
    band->setFixedHeight(26);
    grid->addWidget(band, 0, 0, 1, 3);

    // The query, dataset and source live on main's stack, not under the form, and must stay in
    // scope until exec() returns because the controls are bound to them.
    TSQLQuery query;
    query.setSQL(QStringLiteral("SELECT * FROM FICHE_CLIENT ORDER BY CODE"));
    TqoDataSet ds;
    ds.setDataSet(&query);
    // Sends a posted record on to the database at once through ApplyUpdates, without a separate
    // save step. The cast holds because this handler is set on ds alone, which is a TqoDataSet.
    ds.AfterPost = [](TDataSet *d) { static_cast<TqoDataSet *>(d)->ApplyUpdates(0); };
    TDataSource source;
    source.setDataSet(&ds);

    // The controls are bound while the dataset is still closed; the Open() further down then gives
    // them all their first record together.
    auto *name = new TqoDBEdit(&form);
    name->setTitleCaption(QStringLiteral("Nom"));
    name->setTitleWidth(60);
    name->setShowSearch(true);
    name->setDataSource(&source);
    name->setDataField(QStringLiteral("RSOUNOM"));
    auto *balance = new TqoDBEdit(&form);
    balance->setTitleCaption(QStringLiteral("Solde"));
    balance->setTitleWidth(60);
    balance->setTitleColor(QColor(255, 225, 164));
    balance->setDataSource(&source);
    balance->setDataField(QStringLiteral("SOLDE"));
    auto *tel = new TqoDBMemo(&form);
    tel->setTitleCaption(QStringLiteral("Tel"));
    tel->setTitleWidth(60);
    tel->setWantReturns(false);
    tel->setDataSource(&source);
    tel->setDataField(QStringLiteral("TEL"));
    auto *infos = new TqoRich(&form);
    infos->setTitle(QStringLiteral("Informations complémentaires"));
    infos->setShowSave(true);
    infos->setShowCancel(true);
    infos->setDataSource(&source);
    infos->setDataField(QStringLiteral("INFOS"));
    infos->setMinimumHeight(150);
    auto *logo = new TEDBImage(&form);
    logo->setFixedSize(120, 120);
    logo->setShrinkToFit(true);
    logo->setZoomToFit(true);
    logo->setTabStop(false);
    logo->setDataSource(&source);
    logo->setDataField(QStringLiteral("LOGO"));

    grid->addWidget(name, 1, 0, 1, 2);
    // The picture takes the third column beside four rows, 1 to 4, and is aligned to the top
    // because its size is fixed at 120 by 120 while the note editor in row 4 can grow.
    grid->addWidget(logo, 1, 2, 4, 1, Qt::AlignTop);
    grid->addWidget(tel, 2, 0);
    grid->addWidget(balance, 2, 1);
    grid->addWidget(caption(QStringLiteral("Informations"), &form), 3, 0, 1, 2);
    grid->addWidget(infos, 4, 0, 1, 2);
    // The two text columns share the extra width equally; the picture's column has no stretch and
    // keeps its own width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    ds.Open();

    form.resize(560, 330);
    form.move(40, 40);
    form.show();

    const QStringList args = QApplication::arguments();
    const int at = args.indexOf(QStringLiteral("--shot"));
    // Without a file name after "--shot" the option is ignored and the card stays open for use by
    // hand.
    if (at >= 0 && at + 1 < args.size()) {
        const QString file = args.at(at + 1);
        // file is captured by value because it goes out of scope at the end of this block, before
        // the timer fires. What is captured by reference belongs to main and lives until exec()
        // returns.
        QTimer::singleShot(300, &form, [&, file] {
            form.activateWindow();
            infos->setFocus();
            // A word selected in the note: the toolbar shows its bold mark.
            QTextCursor c = infos->textCursor();
            // The note begins with "Livraison ", ten characters, so positions 10 to 18 select the
            // eight letters and space of "le matin", the part stored in bold.
            c.setPosition(10);
            c.setPosition(18, QTextCursor::KeepAnchor);
            infos->setTextCursor(c);
            // A second wait, so that the floating toolbar can appear and paint after the selection
            // has changed.
            QTimer::singleShot(400, &form, [&, file] {
                // The area is the form's frame joined with the toolbar's, plus 10 pixels on every
                // side. When there is no toolbar, the empty QRect leaves the union equal to the
                // form's frame.
                const QRect area = form.frameGeometry()
                                       .united(RichControl ? RichControl->frameGeometry() : QRect())
                                       .adjusted(-10, -10, 10, 10);
                // Taken from the screen, since the toolbar floats outside the form and a grab of
                // the form alone would miss it.
                QPixmap shot = form.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
                if (!shot.save(file))
                    qWarning("cannot write %s", qPrintable(file));
                QApplication::quit();
            });
        });
    }
    return app.exec();
}
