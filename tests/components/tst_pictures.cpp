/*
 * Checks how pictures kept in a blob column are recognised, fitted, shown and posted. The first
 * tests call the fitting and loading functions directly, on an in-memory dataset. The others drive
 * a live image control bound to the LOGO column of T_FICHE: storeLogo puts bytes in the table and
 * brings the dataset to that row, keys or calls act on the control, and storedLogo reads the
 * column back so that bytes can be compared. The table is created once, but its rows are filled
 * again and a new form is built before each test, so edits do not carry over; the system clipboard
 * does.
 */
#include "components/EDBImage.h"
#include "components/qoHooks.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "tst_dbedit_fixture.h"

#include <QBuffer>
#include <QClipboard>
#include <QSqlQuery>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace
{

// Writes the picture into memory and returns the file bytes. The buffer writes straight into the
// returned array. The result of save is not looked at: a format Qt cannot write, such as GIF,
// gives an empty array.
QByteArray encoded(const QImage &img, const char *format)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return out;
}

// Blue picture with one yellow line at row h / 2, so a wrong row or a lost content can be told by
// its colour. For 200 x 100 the line is row 50, which the clipboard test reads back.
QImage sample(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    for (int x = 0; x < w; ++x)
        img.setPixelColor(x, h / 2, Qt::yellow);
    return img;
}

// A 1 x 1 GIF (Qt reads GIF but does not write it).
const QByteArray kGif =
    QByteArray::fromHex("47494638396101000100800000ff000000000021f90400000000002c000000000100010000"
                        "02024401003b");

} // namespace

// Pictures in blob columns: the reader chosen by the first bytes, fitting, and the
// data-aware picture over a real folder (file, clipboard, refusals that keep the bytes).
class TestPictures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fitPictureRect_data();
    void fitPictureRect();
    void blobSignatures_data();
    void blobSignatures();
    void customLoaderAndNullField();
    void fileLoadedFittedAndPostedAsIs_data();
    void fileLoadedFittedAndPostedAsIs();
    void clipboardCopyAndPaste();
    void unreadableFileRefused();
    void shownPicturesAreNotWrittenBack_data();
    void shownPicturesAreNotWrittenBack();
    void unsavablePictureKeepsStoredBytes();
    void clearAndUndoKeys();
    void labelUntilLoaded();
    void naturalSizeWhenEqualToControl();

private:
    void storeLogo(int code, const QByteArray &bytes);
    QByteArray storedLogo(int code);
    TestFolder m_folder;
    QTemporaryDir m_files;
    // The form is the parent of the widgets below. Only this pointer is reset by cleanup; the
    // others are stale between two tests and are assigned again in init.
    QWidget *m_form = nullptr;
    FicheData *m_data = nullptr;
    TEDBImage *m_image = nullptr;
    QLineEdit *m_other = nullptr;
};

void TestPictures::initTestCase()
{
    QVERIFY2(m_folder.isValid(), qPrintable(m_folder.errorString()));
    QVERIFY(createFicheTable(m_folder));
    QVERIFY(m_files.isValid());
    // The handler installed here drops the exception it is given, so a test has to look at the
    // state, the stored bytes or an exception reaching it directly.
    SetGuardHandler([](std::exception_ptr) {});
}

// Runs before each test and each data row, so even two rows of the same test start from the same
// table content and a new control.
void TestPictures::init()
{
    QVERIFY(fillFicheTable(m_folder));
    m_form = new QWidget;
    m_data = new FicheData(m_form);
    auto *lay = new QVBoxLayout(m_form);
    m_other = new QLineEdit(m_form);
    m_image = new TEDBImage(m_form);
    // The fixed square keeps the expected rectangles predictable. Both fitting options are on by
    // default here, and naturalSizeWhenEqualToControl turns one off again.
    m_image->setFixedSize(120, 120);
    m_image->setShrinkToFit(true);
    m_image->setZoomToFit(true);
    m_image->setDataSource(m_data->source);
    m_image->setDataField(QStringLiteral("LOGO"));
    lay->addWidget(m_other);
    lay->addWidget(m_image);
    m_form->show();
    // The window has to be on screen before focus and keys can be relied on.
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    // The focus starts outside the picture. Tests that press keys on the picture give it the focus
    // themselves.
    m_other->setFocus();
}

void TestPictures::cleanup()
{
    delete m_form;
    m_form = nullptr;
}

// Writes around the dataset with a plain UPDATE, the two values bound in the order of the question
// marks. An open dataset still holds the old rows, so it is closed and opened again, then located
// on the code because opening does not return to the former row. It must not be called with an
// edit in progress that the test wants to keep.
void TestPictures::storeLogo(int code, const QByteArray &bytes)
{
    ExecSql(QStringLiteral("FBConnection"), QStringLiteral("UPDATE T_FICHE SET LOGO = ? WHERE CODE = ?"),
            {bytes, code});
    m_data->ds->Close();
    m_data->ds->Open();
    m_data->ds->Locate(QStringLiteral("CODE"), code);
}

QByteArray TestPictures::storedLogo(int code)
{
    // Read with Qt Sql itself: the bytes exactly as the table holds them.
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("FBConnection")));
    q.prepare(QStringLiteral("SELECT LOGO FROM T_FICHE WHERE CODE = ?"));
    q.addBindValue(code);
    // A failed query or a missing row gives a marker text. An empty array would look the same as a
    // NULL column, which toByteArray turns into empty bytes.
    if (!q.exec() || !q.next())
        return QByteArray("(aucune ligne)");
    return q.value(0).toByteArray();
}

void TestPictures::fitPictureRect_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("fitted");
    // The smaller of the two ratios wins: 120 / 200 = 0.6 gives 120 x 60, and the 60 pixels left
    // over are shared as 30 above and 30 below. The next row is the same case turned on its side.
    QTest::newRow("large") << QSize(200, 100) << QRect(0, 30, 120, 60);
    QTest::newRow("haute") << QSize(100, 200) << QRect(30, 0, 60, 120);
    // A picture smaller than the frame is enlarged as well, here three times.
    QTest::newRow("carrée") << QSize(40, 40) << QRect(0, 0, 120, 120);
    // An empty size has no ratio to keep, so the whole frame is expected.
    QTest::newRow("vide") << QSize(0, 0) << QRect(0, 0, 120, 120);
}

void TestPictures::fitPictureRect()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, fitted);
    QCOMPARE(FitPictureRect(QRect(0, 0, 120, 120), picture), fitted);
    // The same frame moved by (10, 5) must move the result by as much, which catches a computation
    // that forgets the frame's corner.
    QCOMPARE(FitPictureRect(QRect(10, 5, 120, 120), picture), fitted.translated(10, 5));
}

// An empty format in a row means that no picture can be read from the bytes; the size is then not
// compared, and the error column gives the start of the expected message.
void TestPictures::blobSignatures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("error");
    const QImage img = sample(7, 5);
    const QString unreadable = QStringLiteral("Cette image ne peut pas être lue.");
    QTest::newRow("bitmap") << encoded(img, "BMP") << QByteArray("BMP") << QSize(7, 5) << QString();
    QTest::newRow("jpeg") << encoded(img, "JPEG") << QByteArray("JPEG") << QSize(7, 5) << QString();
    QTest::newRow("png") << encoded(img, "PNG") << QByteArray("PNG") << QSize(7, 5) << QString();
    QTest::newRow("gif") << kGif << QByteArray("GIF") << QSize(1, 1) << QString();
    QTest::newRow("icône") << encoded(sample(16, 16), "ICO") << QByteArray("ICO") << QSize(16, 16)
                           << QString();
    // The first two bytes announce a JPEG but the rest cannot be decoded: recognising the
    // signature is not enough to yield a picture.
    QTest::newRow("jpeg endommagé") << QByteArray("\xFF\xD8\x01\x02garbage garbage", 17) << QByteArray()
                                    << QSize() << unreadable;
    // The length is passed because the constant contains zero bytes, where a constructor taking
    // only the pointer would stop.
    QTest::newRow("métafichier") << QByteArray("\xD7\xCD\xC6\x9A\x00\x00\x00\x00", 8) << QByteArray()
                                 << QSize() << QStringLiteral("Les images au format métafichier Windows");
    QTest::newRow("texte") << QByteArray("bonjour") << QByteArray() << QSize() << unreadable;
    // A graphic field of the platform wrote the word 1, the word $0100 and the picture's size
    // before the picture: the picture is read behind that header.
    const auto withHeader = [](const QByteArray &Picture) {
        // Both words are stored low byte first: 01 00 is 1 and 00 01 is $0100.
        QByteArray h("\x01\x00\x00\x01", 4);
        // The size follows on four bytes, low byte first, which makes a header of 8 bytes in all.
        // A picture of 300 bytes (0x012C) gives 2C 01 00 00.
        const quint32 n = quint32(Picture.size());
        for (int i = 0; i < 4; ++i)
            h += char((n >> (8 * i)) & 0xFF);
        return h + Picture;
    };
    QTest::newRow("bitmap behind the graphic header")
        << withHeader(encoded(img, "BMP")) << QByteArray("BMP") << QSize(7, 5) << QString();
    QTest::newRow("jpeg behind the graphic header")
        << withHeader(encoded(img, "JPEG")) << QByteArray("JPEG") << QSize(7, 5) << QString();
    QTest::newRow("graphic header saying too much")
        << QByteArray("\x01\x00\x00\x01\xFF\x00\x00\x00BMxx", 12) << QByteArray() << QSize() << unreadable;
}

// Stores the bytes in a one-column memory dataset, reads them with LoadPictureFromBlob without a
// custom loader, and compares what the picture says of itself. No database or control takes part.
void TestPictures::blobSignatures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(QString, error);
    TClientDataSet mem;
    mem.FieldDefs() << TFieldDef(QStringLiteral("LOGO"), ftBlob);
    mem.CreateDataSet();
    mem.Append();
    mem.FieldByName(QStringLiteral("LOGO"))->setAsBytes(bytes);
    mem.Post();
    QBuffer scratch;
    TPicture pic;
    pic.setImage(sample(3, 3)); // replaced by whatever the blob gives
    LoadPictureFromBlob(scratch, pic, mem.FieldByName(QStringLiteral("LOGO")), {}, false);
    QCOMPARE(pic.Format(), format);
    QCOMPARE(pic.isEmpty(), format.isEmpty());
    if (!format.isEmpty()) {
        QCOMPARE(QSize(pic.Width(), pic.Height()), size);
        // The picture keeps its own bytes (a header is not written back).
        QVERIFY(bytes.endsWith(pic.Data()) && pic.Data().size() >= bytes.size() - 8);
        // The kept bytes must begin like a tiny picture written in the same format, which a header
        // left in front would spoil. For GIF encoded returns nothing, so this line adds no check
        // there.
        QVERIFY(pic.Data().startsWith(encoded(sample(1, 1), format.constData()).left(2)));
    }
    // Only the beginning is compared, as the message may go on after it; the full text is printed
    // on failure.
    QVERIFY2(pic.Error().startsWith(error), qPrintable(pic.Error()));
    // The working buffer must come back empty, so it does not hold a second copy of the picture
    // after the load.
    QCOMPARE(scratch.data().size(), 0);
}

// Follows one blob field through four loads with the same picture object: null, two bytes, already
// loaded, and a loader that throws. The record stays in its Append state throughout, which is what
// lets the field be assigned between loads.
void TestPictures::customLoaderAndNullField()
{
    TClientDataSet mem;
    mem.FieldDefs() << TFieldDef(QStringLiteral("LOGO"), ftBlob);
    mem.CreateDataSet();
    mem.Append();
    TField *f = mem.FieldByName(QStringLiteral("LOGO"));
    QBuffer scratch;
    int calls = 0;
    TLoadCustomImageEvent loader = [&](TPicture &B, QIODevice *stream) {
        ++calls;
        // The loader must receive the stream at its start with the whole blob in it. A comparison
        // that fails here returns from the lambda only; the test function goes on.
        QCOMPARE(stream->pos(), qint64(0));
        QCOMPARE(stream->readAll(), QByteArray("BM"));
        B.setImage(sample(4, 4), "PNG");
    };
    // Null: empty, the loader is not asked.
    TPicture pic;
    pic.setImage(sample(3, 3));
    LoadPictureFromBlob(scratch, pic, f, loader, false);
    QVERIFY(pic.isEmpty());
    QCOMPARE(calls, 0);
    // Two bytes are never identified: they go to the loader, even when they look like a bitmap.
    f->setAsBytes(QByteArray("BM"));
    LoadPictureFromBlob(scratch, pic, f, loader, false);
    QCOMPARE(calls, 1);
    QCOMPARE(pic.Width(), 4);
    // Already loaded: untouched.
    LoadPictureFromBlob(scratch, pic, f, loader, true);
    QCOMPARE(calls, 1);
    // A loader that fails leaves the picture empty without an error escaping.
    LoadPictureFromBlob(
        scratch, pic, f, [](TPicture &, QIODevice *) { throw Exception(QStringLiteral("x")); }, false);
    // The picture still held the 4 x 4 image before this load, so finding it empty shows that a
    // failed load does not leave the former picture in view.
    QVERIFY(pic.isEmpty());
}

void TestPictures::fileLoadedFittedAndPostedAsIs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    // The three rows make the width, then the height, limit the fit, and the last one needs
    // enlarging.
    QTest::newRow("png") << encoded(sample(200, 100), "PNG") << QSize(200, 100);
    QTest::newRow("jpeg") << encoded(sample(100, 200), "JPEG") << QSize(100, 200);
    QTest::newRow("gif") << kGif << QSize(1, 1);
}

void TestPictures::fileLoadedFittedAndPostedAsIs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    // The extension names no picture format, so the reader has to be chosen from the content.
    const QString path = m_files.filePath(QStringLiteral("logo.img"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the bytes to disk before the control opens the same path.
    f.close();
    m_image->LoadFromFile(path);
    // No Edit was called: loading a file puts the dataset in edit state by itself, and nothing
    // reaches the table before Post.
    QCOMPARE(m_data->ds->State(), dsEdit);
    QVERIFY(m_image->PictureLoaded());
    QCOMPARE(QSize(m_image->Picture().Width(), m_image->Picture().Height()), size);
    QCOMPARE(m_image->PictureRect(), FitPictureRect(m_image->contentsRect(), size));
    m_data->ds->Post();
    // The very bytes of the file, never re-encoded.
    QCOMPARE(storedLogo(1), bytes);
    // Saved back to a file as stored.
    const QString out = m_files.filePath(QStringLiteral("copie.img"));
    m_image->SaveToFile(out);
    QFile g(out);
    QVERIFY(g.open(QIODevice::ReadOnly));
    QCOMPARE(g.readAll(), bytes);
}

void TestPictures::clipboardCopyAndPaste()
{
    storeLogo(1, encoded(sample(200, 100), "PNG"));
    // Emptied first, so that a picture left by an earlier test cannot pass for the copy.
    QApplication::clipboard()->clear();
    m_image->setFocus();
    QTest::keyClick(m_image, Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(200, 100));
    // Copying only reads; it must not start an edit.
    QCOMPARE(m_data->ds->State(), dsBrowse);

    m_data->ds->Next();
    QVERIFY(m_image->Picture().isEmpty());
    // Shift+Insert pastes like Ctrl+V, and starts the edit that Post ends.
    QTest::keyClick(m_image, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(m_data->ds->State(), dsEdit);
    QCOMPARE(m_image->Picture().Width(), 200);
    m_data->ds->Post();
    // A pasted picture is stored as a bitmap file.
    const QByteArray stored = storedLogo(2);
    QVERIFY(stored.startsWith("BM"));
    QImage back;
    QVERIFY(back.loadFromData(stored, "BMP"));
    QCOMPARE(back.size(), QSize(200, 100));
    // Row 50 is the yellow line of the sample (100 / 2), so a shifted or blank picture would show
    // here.
    QCOMPARE(back.pixelColor(10, 50), copied.pixelColor(10, 50));
}

// A refused file must change nothing: the exception comes before any edit begins, and both the
// field and the table still hold the former PNG.
void TestPictures::unreadableFileRefused()
{
    const QByteArray png = encoded(sample(20, 20), "PNG");
    storeLogo(1, png);
    const QString path = m_files.filePath(QStringLiteral("notes.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Ceci n'est pas une image");
    f.close();
    try {
        m_image->LoadFromFile(path);
        QFAIL("accepted");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.startsWith(
                     QStringLiteral("Le fichier « notes.txt » ne contient pas une image lisible.")),
                 qPrintable(e.Message));
    }
    QCOMPARE(m_data->ds->State(), dsBrowse);
    QCOMPARE(m_data->field("LOGO")->AsBytes(), png);
    QCOMPARE(storedLogo(1), png);
    // A file that does not exist raises the same exception class.
    QVERIFY_THROWS_EXCEPTION(Exception,
                             m_image->LoadFromFile(m_files.filePath(QStringLiteral("absent.png"))));
}

void TestPictures::shownPicturesAreNotWrittenBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::newRow("jpeg") << encoded(sample(50, 30), "JPEG") << true;
    // It begins like a PNG and cannot be decoded. The picture is then empty, with an error, though
    // the column is not.
    QTest::newRow("illisible") << QByteArray("\x89PNG pas vraiment", 17) << false;
}

// Showing a picture must not count as changing it. Writing back what is shown would encode the
// JPEG again, and would replace the unreadable bytes by nothing.
void TestPictures::shownPicturesAreNotWrittenBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    storeLogo(1, bytes);
    // Loaded means that the blob has been read, even without success; emptiness and the error text
    // tell the two rows apart.
    QVERIFY(m_image->PictureLoaded());
    QCOMPARE(m_image->Picture().isEmpty(), !readable);
    QCOMPARE(m_image->Picture().Error().isEmpty(), readable);
    // Focus in and out of the picture while another field is edited: the bytes stay.
    m_data->ds->Edit();
    m_data->field("NOM")->setAsString(QStringLiteral("Autre"));
    m_image->setFocus();
    m_other->setFocus();
    m_data->ds->Post();
    QCOMPARE(storedLogo(1), bytes);
    QCOMPARE(storedValue(QStringLiteral("NOM"), 1).toString(), QStringLiteral("Autre"));
}

// The refusal comes at Post, when the picture has to be turned into bytes, and not when it is
// assigned. The field must keep its former bytes at that moment, before Cancel restores anything.
void TestPictures::unsavablePictureKeepsStoredBytes()
{
    const QByteArray png = encoded(sample(20, 20), "PNG");
    storeLogo(1, png);
    m_data->ds->Edit();
    TPicture p;
    p.setImage(sample(10, 10), "WMF"); // a format that cannot be written here
    m_image->setPicture(p);
    try {
        m_data->ds->Post();
        QFAIL("posted");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.contains(QStringLiteral("L'image déjà enregistrée est conservée")),
                 qPrintable(e.Message));
    }
    QCOMPARE(m_data->field("LOGO")->AsBytes(), png);
    m_data->ds->Cancel();
    QCOMPARE(storedLogo(1), png);
}

void TestPictures::clearAndUndoKeys()
{
    const QByteArray png = encoded(sample(20, 20), "PNG");
    storeLogo(1, png);
    m_image->setFocus();
    QTest::keyClick(m_image, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(m_image->Picture().isEmpty());
    QCOMPARE(m_data->ds->State(), dsEdit);
    // Undo brings back the picture of the field although the dataset is already in edit state.
    QTest::keyClick(m_image, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_image->Picture().Width(), 20);
    QTest::keyClick(m_image, Qt::Key_Delete, Qt::ShiftModifier); // cut
    QCOMPARE(QApplication::clipboard()->image().size(), QSize(20, 20));
    m_data->ds->Post();
    // A picture taken away is stored as NULL, not as a blob of zero length.
    QCOMPARE(SelectValue(QStringLiteral("FBConnection"),
                         QStringLiteral("SELECT COUNT(*) FROM T_FICHE WHERE CODE = 1 AND LOGO IS NULL"))
                 .toInt(),
             1);
    // A dataset that cannot be modified refuses the paste.
    m_data->ds->setReadOnly(true);
    // The cut above left a picture in the clipboard, so there is something to paste and the
    // refusal comes from the dataset.
    QTest::keyClick(m_image, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(m_image->Picture().isEmpty());
    QCOMPARE(m_data->ds->State(), dsBrowse);
}

void TestPictures::labelUntilLoaded()
{
    storeLogo(1, encoded(sample(20, 20), "PNG"));
    m_image->setAutoDisplay(false);
    // Leaving the row and coming back makes the control meet the picture again, this time with
    // automatic display off.
    m_data->ds->Next();
    m_data->ds->First();
    QVERIFY(!m_image->PictureLoaded());
    // Until the picture is loaded there is no rectangle for it; Return then loads it on demand.
    QVERIFY(m_image->PictureRect().isNull());
    m_image->setFocus();
    QTest::keyClick(m_image, Qt::Key_Return);
    QVERIFY(m_image->PictureLoaded());
    QCOMPARE(m_image->Picture().Width(), 20);
}

// A picture of exactly the control's size keeps its 120 x 120. One pixel less in width and it goes
// through the fitting, until zooming is turned off and it keeps its own size.
void TestPictures::naturalSizeWhenEqualToControl()
{
    storeLogo(1, encoded(sample(120, 120), "PNG"));
    const QRect r = m_image->PictureRect();
    QCOMPARE(r.size(), QSize(120, 120));
    storeLogo(1, encoded(sample(119, 120), "PNG"));
    QCOMPARE(m_image->PictureRect(), FitPictureRect(m_image->contentsRect(), QSize(119, 120)));
    m_image->setZoomToFit(false);
    QCOMPARE(m_image->PictureRect().size(), QSize(119, 120));
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
