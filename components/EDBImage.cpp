/*
 * Turns picture blobs into images and back, and shows and edits one such blob through a data link.
 * The first bytes of a blob choose the reader, and the source bytes stay with the decoded image
 * until it is replaced. When the field changes, dataChange empties the picture and, with automatic
 * display, reads it again through LoadPicture. What the operator does ends in pictureChanged,
 * which marks the link modified, and updateData then moves the picture into the field. The flag
 * m_pictureLoaded tells the two apart: it must be false while a picture is being read and true
 * before an edit is reported.
 */
#include "components/EDBImage.h"
#include "platform/Guard.h"

#include "components/qoHooks.h"
#include "components/qoTypes.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimer>

namespace
{

const QString kUnreadable =
    QStringLiteral("Cette image ne peut pas être lue.\nFormats reconnus : JPEG, PNG, BMP et GIF.");
const QString kMetafile = QStringLiteral("Les images au format métafichier Windows (WMF) ne peuvent pas être "
                                         "affichées.\nEnregistrez-la en PNG ou en JPEG.");

// The reader chosen by the first two bytes (a little-endian word), empty when none.
QByteArray formatOfSignature(const QByteArray &b)
{
    // Data of two bytes or fewer has no content after a signature, so it counts as no format at
    // all.
    if (b.size() <= 2)
        return QByteArray();
    // The first byte is the low half: the file bytes 42 4D ("BM") give 0x42 | 0x4D00 = 0x4D42.
    // Without the quint8 casts a signed char such as D8 would be sign-extended and spoil the word.
    const quint16 w = quint16(quint8(b[0]) | (quint8(b[1]) << 8));
    switch (w) {
    case 0x4D42:
        return "BMP";
    case 0xD8FF:
        return "JPEG";
    case 0x5089:
        return "PNG";
    case 0x4947:
        return "GIF";
    case 0x0000:
        return "ICO";
    case 0xCDD7:
        return "WMF";
    default:
        return QByteArray();
    }
}

// A picture written by a graphic field of the platform carries its header: the word 1, the
// word $0100 and the size of what follows (a bitmap, as a rule). The picture is what follows.
QByteArray withoutGraphicHeader(const QByteArray &b)
{
    // Only the first word is tested here; the size below settles whether this is a header. Data of
    // eight bytes or fewer leaves nothing to unwrap and is returned as it came.
    if (b.size() <= 8 || quint8(b[0]) != 0x01 || quint8(b[1]) != 0x00)
        return b;
    // The size is little-endian in bytes 4 to 7. Each byte is widened to 32 bits unsigned before
    // its shift, so a high top byte cannot run into a sign bit. For 108 bytes in all, a size of
    // 100 gives the 100 bytes after the header, 90 drops the last ten, and 200 or 0 returns the
    // whole input.
    const quint32 size = quint32(quint8(b[4])) | (quint32(quint8(b[5])) << 8) |
                         (quint32(quint8(b[6])) << 16) | (quint32(quint8(b[7])) << 24);
    const QByteArray rest = b.mid(8);
    // The size is that of the picture; a header that says otherwise is no header of that kind.
    if (size != 0 && size <= quint32(rest.size()))
        return rest.left(qsizetype(size));
    return b;
}

// Tries the built-in reader first, then the custom loader, and puts a message in the result only
// when both gave nothing. Empty input gives an empty picture without an error, so that a blank
// blob is not reported as unreadable.
TPicture decode(QIODevice &stream, const TLoadCustomImageEvent &custom)
{
    stream.seek(0);
    const QByteArray bytes = withoutGraphicHeader(stream.readAll());
    const QByteArray format = formatOfSignature(bytes);
    TPicture g;
    if (!format.isEmpty() && format != "WMF")
        g.LoadFromData(bytes, format);
    if (g.isEmpty() && custom) {
        // The first read left the stream at its end. The custom loader receives the blob from its
        // start, with any graphic header still in place.
        stream.seek(0);
        TPicture c;
        try {
            // An exception from the custom loader stops here and counts as "no picture"; whatever
            // it had filled in by then is dropped.
            custom(c, &stream);
        } catch (...) {
            c.Clear();
        }
        g = c;
    }
    if (g.isEmpty() && !bytes.isEmpty())
        g.setError(format == "WMF" ? kMetafile : kUnreadable);
    return g;
}

} // namespace

// ---- TPicture ------------------------------------------------------------------------------

void TPicture::setImage(const QImage &image, const QByteArray &format)
{
    m_image = image;
    m_format = format;
    // Dropping the source bytes is what makes SaveToData encode the new image; if they stayed, the
    // former picture would be written instead.
    m_data.clear();
    m_error.clear();
}

bool TPicture::LoadFromData(const QByteArray &bytes, const QByteArray &format)
{
    // Clearing first means a failed read leaves nothing of the former picture, neither its image
    // nor its bytes.
    Clear();
    QImage img;
    if (!img.loadFromData(bytes, format.constData()) || img.isNull())
        return false;
    m_image = img;
    m_format = format;
    // decode passes the bytes after withoutGraphicHeader, so these, and what SaveToData returns
    // later, no longer carry a graphic header.
    m_data = bytes;
    return true;
}

void TPicture::Clear()
{
    m_image = QImage();
    m_format.clear();
    m_data.clear();
    m_error.clear();
}

QByteArray TPicture::SaveToData() const
{
    if (m_image.isNull())
        return QByteArray();
    if (!m_data.isEmpty())
        return m_data;
    // An image without a format is written as BMP. Qt reads GIF but has no writer for it, hence
    // the change to PNG below.
    QByteArray format = m_format.isEmpty() ? QByteArray("BMP") : m_format.toUpper();
    if (format == "GIF")
        format = "PNG";
    // Qt lists its writers in lower case, while the formats here are kept in upper case. ICO, for
    // one, can be written only where the image plugin for it is present.
    if (!QImageWriter::supportedImageFormats().contains(format.toLower()))
        return QByteArray();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    if (!m_image.save(&buf, format.constData()))
        return QByteArray();
    return out;
}

// ---- routines ------------------------------------------------------------------------------

void LoadPictureFromBlob(QBuffer &Stream, TPicture &Picture, TField *Field,
                         const TLoadCustomImageEvent &OnLoadCustomImage, bool AlreadyLoaded)
{
    // This test comes before AlreadyLoaded on purpose: a missing, null or non-blob field empties
    // the picture even when the caller says it is loaded.
    if (!Field || Field->DataType() != ftBlob || Field->IsNull()) {
        Picture.Clear();
        return;
    }
    if (AlreadyLoaded)
        return;
    // QBuffer ignores setData while it is open, so a buffer left open would be decoded with its
    // former content.
    if (Stream.isOpen())
        Stream.close();
    Stream.setData(Field->AsBytes());
    Stream.open(QIODevice::ReadOnly);
    Picture = decode(Stream, OnLoadCustomImage);
    Stream.close();
    // The picture holds the bytes it needs; emptying the scratch buffer, once closed, lets go of
    // its own reference to the blob.
    Stream.setData(QByteArray());
}

TPicture PictureFromBytes(const QByteArray &bytes, const TLoadCustomImageEvent &OnLoadCustomImage)
{
    // QBuffer wants a QByteArray it may modify. The copy shares its data with the original, so it
    // costs next to nothing.
    QByteArray copy = bytes;
    QBuffer b(&copy);
    b.open(QIODevice::ReadOnly);
    return decode(b, OnLoadCustomImage);
}

// Compares how much each side must be scaled and lets the tighter side fill R. The result may be
// larger than the picture as well as smaller. A 50 x 100 picture in a 200 x 100 area keeps height
// 100, gets width 50 * 100 / 100 = 50 and starts 75 from the left. One of 400 x 100 gets width
// 200, height 100 * 200 / 400 = 50 and starts 25 down.
QRect FitPictureRect(const QRect &R, const QSize &s)
{
    const int W = R.width(), H = R.height();
    const int w = s.width(), h = s.height();
    // Guards the divisions below; with an empty picture or area, R comes back unchanged.
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return R;
    const double rx = double(w) / W, ry = double(h) / H;
    if (ry >= rx) {
        // The product is formed in 64 bits because the sides of a large scan multiplied together
        // can exceed an int.
        const int c = int(qint64(w) * H / h);
        const int d = (W - c) / 2;
        return QRect(R.left() + d, R.top(), c, H);
    }
    const int c = int(qint64(h) * W / w);
    const int d = (H - c) / 2;
    return QRect(R.left(), R.top() + d, W, c);
}

QRect FitPictureRect(const QRect &R, const TPicture &Picture)
{
    return FitPictureRect(R, QSize(Picture.Width(), Picture.Height()));
}

// ---- TEDBImage -----------------------------------------------------------------------------

TEDBImage::TEDBImage(QWidget *parent) : QFrame(parent), m_color(clWindow)
{
    resize(105, 105);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then does not erase the background before painting, so paintEvent has to fill the whole
    // contents area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBorderStyle(bsSingle);
    m_dataLink.setControl(this);
    m_dataLink.OnDataChange = [this] { dataChange(); };
    m_dataLink.OnUpdateData = [this] { updateData(); };
}

TEDBImage::~TEDBImage()
{
    // The handlers are removed before the source is detached, so that a change reported by the
    // detaching cannot call into a control being destroyed.
    m_dataLink.OnDataChange = nullptr;
    m_dataLink.OnUpdateData = nullptr;
    m_dataLink.setDataSource(nullptr);
}

void TEDBImage::setAutoDisplay(bool v)
{
    if (m_autoDisplay == v)
        return;
    m_autoDisplay = v;
    // Switching it on shows the current record at once, without waiting for the next field change.
    if (v)
        LoadPicture();
}

void TEDBImage::setBorderStyle(TBorderStyle s)
{
    m_borderStyle = s;
    setFrameStyle(s == bsSingle ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
    update();
}

void TEDBImage::setCenter(bool v)
{
    if (m_center != v) {
        m_center = v;
        update();
    }
}

void TEDBImage::setShrinkToFit(bool v)
{
    if (m_shrinkToFit != v) {
        m_shrinkToFit = v;
        update();
    }
}

void TEDBImage::setZoomToFit(bool v)
{
    if (m_zoomToFit != v) {
        m_zoomToFit = v;
        update();
    }
}

void TEDBImage::setColor(const QColor &c)
{
    m_color = c;
    update();
}

void TEDBImage::setPicture(const TPicture &p)
{
    m_picture = p;
    pictureChanged();
}

// The flag still holds its former value here. LoadPicture arrives with it false, so reading a
// picture does not mark the record as changed; an edit arrives with it true and does.
void TEDBImage::pictureChanged()
{
    if (m_pictureLoaded)
        m_dataLink.Modified();
    m_pictureLoaded = true;
    update();
}

void TEDBImage::dataChange()
{
    m_picture.Clear();
    // Must be false before LoadPicture, which otherwise returns at once, and so that
    // pictureChanged takes the reload for a read. Without automatic display it stays false, and
    // the field's label is painted until the operator asks for the picture.
    m_pictureLoaded = false;
    if (m_autoDisplay)
        LoadPicture();
    update();
}

void TEDBImage::LoadPicture()
{
    TField *f = Field();
    // A missing field is let through: it gives an empty picture that counts as loaded. A field of
    // another type stops here, so the control goes on showing its label.
    if (m_pictureLoaded || (f && f->DataType() != ftBlob))
        return;
    LoadPictureFromBlob(Memoria, m_picture, f, OnLoadCustomImage, false);
    pictureChanged();
}

void TEDBImage::updateData()
{
    TField *f = Field();
    if (!f)
        return;
    if (m_picture.isEmpty()) {
        // The operator removed the picture (cut, Ctrl+Suppr).
        f->Clear();
        return;
    }
    // A picture loaded from bytes gives those same bytes back; only a pasted or assigned image is
    // encoded here.
    const QByteArray bytes = m_picture.SaveToData();
    if (bytes.isEmpty()) {
        // Clearing the field here would wipe the stored picture for a picture that merely
        // could not be encoded: the stored bytes stay and the operator is told.
        throw Exception(
            QStringLiteral("L'image ne peut pas être enregistrée dans le champ « %1 » (format %2).\r"
                           "L'image déjà enregistrée est conservée.")
                .arg(f->DisplayLabel(), m_picture.Format().isEmpty()
                                            ? QStringLiteral("inconnu")
                                            : QString::fromLatin1(m_picture.Format())));
    }
    f->setAsBytes(bytes);
}

void TEDBImage::CopyToClipboard()
{
    if (m_picture.isEmpty())
        return;
    // Only the pixels go to the clipboard, not the source bytes, so a JPEG copied and pasted back
    // comes in as a BMP image.
    QApplication::clipboard()->setImage(m_picture.Image());
}

void TEDBImage::CutToClipboard()
{
    // Edit comes before the copy: when the data link refuses the edit, the clipboard is left alone
    // too.
    if (m_picture.isEmpty() || !m_dataLink.Edit())
        return;
    CopyToClipboard();
    m_picture.Clear();
    pictureChanged();
}

void TEDBImage::PasteFromClipboard()
{
    if (!m_dataLink.Edit())
        return;
    const QMimeData *md = QApplication::clipboard()->mimeData();
    if (md && md->hasImage()) {
        const QImage img = qvariant_cast<QImage>(md->imageData());
        // A null image leaves the present picture in place. A pasted one has no source bytes and
        // will be encoded as BMP when the record is updated.
        if (!img.isNull())
            m_picture.setImage(img, "BMP");
    }
    pictureChanged();
}

void TEDBImage::ClearPicture()
{
    if (m_picture.isEmpty() || !m_dataLink.Edit())
        return;
    m_picture.Clear();
    pictureChanged();
}

void TEDBImage::LoadFromFile(const QString &FileName)
{
    TField *f = Field();
    if (!f || f->DataType() != ftBlob)
        return;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Impossible de lire le fichier « %1 ».\r%2").arg(FileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    // The file is tried out before Edit is asked for, so an unreadable one neither opens the
    // record for editing nor touches the field.
    const TPicture probe = PictureFromBytes(bytes, OnLoadCustomImage);
    if (probe.isEmpty())
        throw Exception(
            QStringLiteral("Le fichier « %1 » ne contient pas une image lisible.\r"
                           "Formats reconnus : JPEG, PNG, BMP et GIF. L'image enregistrée est conservée.")
                .arg(QFileInfo(FileName).fileName()));
    if (!m_dataLink.Edit())
        return;
    f->setAsBytes(bytes);
    // The field's change reloaded the picture from these bytes; marking it changed makes
    // the record update write the same bytes back, never a re-encoding.
    if (!m_pictureLoaded)
        LoadPicture();
    // With automatic display off, the field's change leaves the picture unloaded. The load just
    // above sets the flag, and only then does this call reach Modified.
    pictureChanged();
}

void TEDBImage::SaveToFile(const QString &FileName)
{
    TField *f = Field();
    // The bytes come from the field, yet the picture must have been loaded: with automatic display
    // off and nothing shown yet, the call returns without creating a file.
    if (!m_pictureLoaded || !f || f->DataType() != ftBlob)
        return;
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(f->AsBytes()) < 0)
        throw Exception(
            QStringLiteral("Impossible d'écrire le fichier « %1 ».\r%2").arg(FileName, file.errorString()));
}

// One side is enough for either option. In a 105 x 105 control a 200 x 50 picture is too wide for
// ShrinkToFit and too low for ZoomToFit, so each option alone has it fitted, and fitting then
// reduces it to the width.
bool TEDBImage::fitted(const QSize &s) const
{
    return (m_shrinkToFit && (s.height() > height() || s.width() > width())) ||
           (m_zoomToFit && (s.height() < height() || s.width() < width()));
}

QRect TEDBImage::PictureRect() const
{
    if (!m_pictureLoaded || m_picture.isEmpty())
        return QRect();
    const QRect client = contentsRect();
    const QSize s(m_picture.Width(), m_picture.Height());
    if (fitted(s))
        return FitPictureRect(client, s);
    QRect r(client.topLeft(), s);
    // The offsets go negative for a picture larger than the area: 201 pixels in 101 give (101 -
    // 201) / 2 = -50, so its middle shows and paintEvent clips the rest.
    if (m_center)
        r.translate((client.width() - s.width()) / 2, (client.height() - s.height()) / 2);
    return r;
}

void TEDBImage::paintEvent(QPaintEvent *e)
{
    {
        // The inner block ends this painter before QFrame::paintEvent opens its own on the same
        // widget; two active at once are not allowed.
        QPainter p(this);
        const QRect client = contentsRect();
        p.fillRect(client, m_color);
        if (m_pictureLoaded) {
            if (!m_picture.isEmpty()) {
                const QRect r = PictureRect();
                p.save();
                p.setClipRect(client);
                // Smoothing is used only when the picture is scaled; at its own size the pixels
                // are copied exactly.
                p.setRenderHint(QPainter::SmoothPixmapTransform, r.size() != m_picture.Image().size());
                p.drawImage(r, m_picture.Image());
                p.restore();
            } else if (!m_picture.Error().isEmpty()) {
                p.setPen(clGrayText);
                p.setFont(font());
                p.drawText(client.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap,
                           m_picture.Error());
            }
        } else {
            const QString s = QStringLiteral("(%1)").arg(Field() ? Field()->DisplayLabel() : objectName());
            p.setFont(font());
            p.setPen(palette().color(QPalette::WindowText));
            p.setClipRect(client);
            p.drawText(client, Qt::AlignCenter, s);
        }
        // The window's focus widget is asked instead of hasFocus(), so the outline remains while
        // another window is active.
        if (window()->focusWidget() == this) {
            p.setPen(clBlack);
            p.setBrush(Qt::NoBrush);
            p.drawRect(client.adjusted(0, 0, -1, -1));
        }
    }
    QFrame::paintEvent(e);
}

void TEDBImage::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    // Other modifiers are masked out, above all the keypad one, which would keep the keypad's
    // Enter from matching the test for no modifier.
    const Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Only the last branch clears this, so a recognised key is consumed even when its action found
    // nothing to do. Plain Return and Escape therefore do not go on to the parent window.
    bool handled = true;
    Guarded([&] {
        if (key == Qt::Key_Insert && mods == Qt::ShiftModifier)
            PasteFromClipboard();
        else if (key == Qt::Key_Insert && mods == Qt::ControlModifier)
            CopyToClipboard();
        else if (key == Qt::Key_Delete && mods == Qt::ShiftModifier)
            CutToClipboard();
        else if (key == Qt::Key_Delete && mods == Qt::ControlModifier)
            ClearPicture();
        else if (key == Qt::Key_C && mods == Qt::ControlModifier)
            CopyToClipboard();
        else if (key == Qt::Key_V && mods == Qt::ControlModifier)
            PasteFromClipboard();
        else if (key == Qt::Key_X && mods == Qt::ControlModifier)
            CutToClipboard();
        else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !mods)
            LoadPicture();
        else if ((key == Qt::Key_Z && mods == Qt::ControlModifier) || (key == Qt::Key_Escape && !mods))
            m_dataLink.Reset();
        else
            handled = false;
    });
    if (handled)
        e->accept();
    else
        QFrame::keyPressEvent(e);
}

void TEDBImage::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && TabStop() && isEnabled() && isVisible())
        setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(e);
}

void TEDBImage::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Does nothing once the picture is loaded; it serves the control that still shows its label.
    LoadPicture();
    QFrame::mouseDoubleClickEvent(e);
}

void TEDBImage::focusInEvent(QFocusEvent *e)
{
    update();
    QFrame::focusInEvent(e);
}

void TEDBImage::focusOutEvent(QFocusEvent *e)
{
    TDataSet *ds = m_dataLink.DataSet();
    // Opening a popup or switching windows is not leaving the field, so neither writes the record.
    // Otherwise the picture is handed over on exit, if the data set is being edited.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason && ds &&
        (ds->State() == dsEdit || ds->State() == dsInsert)) {
        // The update can fail, for instance when updateData raises for a picture that cannot be
        // encoded. The focus is then taken back, but only from the event loop, after the present
        // focus change is over; the timer is dropped if the control is destroyed first.
        if (!Guarded([this] { m_dataLink.UpdateRecord(); }))
            QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
    update();
    QFrame::focusOutEvent(e);
}

void TEDBImage::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    update();
}
