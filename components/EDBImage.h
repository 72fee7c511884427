#pragma once

#include "components/qoExDBEdit.h"

#include <QBuffer>
#include <QFrame>
#include <QImage>

// A picture as the program keeps it: the image, the file format it is kept in ("BMP",
// "JPEG", "PNG", "GIF", "ICO") and, while it is unchanged, the very bytes it was read from,
// so that writing it back never re-encodes it. Error tells why bytes gave no picture.
class TPicture
{
public:
    bool isEmpty() const { return m_image.isNull(); } // no graphic
    QImage Image() const { return m_image; }
    QByteArray Format() const { return m_format; }
    QByteArray Data() const { return m_data; }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    QString Error() const { return m_error; }

    // An image of the program (pasted, drawn): kept in Format when it is written.
    void setImage(const QImage &image, const QByteArray &format = "BMP");
    // Reads Bytes as a Format file; false (picture empty) when they are no such picture.
    bool LoadFromData(const QByteArray &bytes, const QByteArray &format);
    void setError(const QString &e) { m_error = e; }
    void Clear();
    // The file to write: the original bytes when unchanged, else the image encoded in its
    // format (a GIF, which cannot be written here, as PNG). Empty when it cannot be written.
    QByteArray SaveToData() const;

private:
    QImage m_image;
    QByteArray m_format;
    QByteArray m_data;
    QString m_error;
};

// A loader for blobs of a format LoadPictureFromBlob does not know: it fills B from Stream
// (positioned at 0) or leaves it empty.
using TLoadCustomImageEvent = std::function<void(TPicture &B, QIODevice *Stream)>;

// Fills Picture from the blob Field, choosing the reader by the first two bytes: "BM" a
// bitmap, FF D8 a JPEG, 89 50 a PNG, "GI" a GIF, 00 00 an icon; D7 CD (a Windows
// metafile) and anything else go to OnLoadCustomImage. Stream is scratch space, cleared at
// the end. Never raises: unreadable bytes give an empty picture whose Error says why.
void LoadPictureFromBlob(QBuffer &Stream, TPicture &Picture, TField *Field,
                         const TLoadCustomImageEvent &OnLoadCustomImage, bool AlreadyLoaded);
// The same choice for bytes not yet in a field (a file being loaded).
TPicture PictureFromBytes(const QByteArray &bytes, const TLoadCustomImageEvent &OnLoadCustomImage = {});

// The largest rectangle with the picture's proportions inside R, centred.
QRect FitPictureRect(const QRect &R, const TPicture &Picture);
QRect FitPictureRect(const QRect &R, const QSize &pictureSize);

enum TBorderStyle { bsNone, bsSingle };

// The data-aware picture of a blob field (company logo): shown at its own size or fitted,
// copied, cut and pasted through the clipboard, loaded from and saved to a file. Only a
// picture the operator changed is written back to the field.
class TEDBImage : public QFrame
{
    Q_OBJECT
public:
    explicit TEDBImage(QWidget *parent = nullptr);
    ~TEDBImage() override;

    TDataSource *DataSource() const { return m_dataLink.DataSource(); }
    void setDataSource(TDataSource *ds) { m_dataLink.setDataSource(ds); }
    QString DataField() const { return m_dataLink.FieldName(); }
    void setDataField(const QString &name) { m_dataLink.setFieldName(name); }
    bool ReadOnly() const { return m_dataLink.ReadOnly(); }
    void setReadOnly(bool r) { m_dataLink.setReadOnly(r); }
    TField *Field() const { return m_dataLink.Field(); }
    TExFieldDataLink *DataLink() { return &m_dataLink; }

    bool AutoDisplay() const { return m_autoDisplay; }
    void setAutoDisplay(bool v);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TBorderStyle s);
    bool Center() const { return m_center; }
    void setCenter(bool v);
    bool ShrinkToFit() const { return m_shrinkToFit; }
    void setShrinkToFit(bool v);
    bool ZoomToFit() const { return m_zoomToFit; }
    void setZoomToFit(bool v);
    bool QuickDraw() const { return m_quickDraw; }
    void setQuickDraw(bool v) { m_quickDraw = v; }
    QColor Color() const { return m_color; }
    void setColor(const QColor &c);
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void setTabStop(bool v) { setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus); }
    TLoadCustomImageEvent OnLoadCustomImage;

    const TPicture &Picture() const { return m_picture; }
    // Assigns a copy and runs the picture-changed handling.
    void setPicture(const TPicture &p);
    bool PictureLoaded() const { return m_pictureLoaded; }

    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void LoadPicture();
    // The file's bytes become the field's value; a file that holds no readable picture is
    // refused with a French message and the field keeps its bytes.
    void LoadFromFile(const QString &FileName);
    // Writes the field's bytes, as stored, into the file.
    void SaveToFile(const QString &FileName);
    // Empties the picture (Ctrl+Suppr).
    void ClearPicture();

    // Where the picture is drawn in the control, empty when it is not drawn.
    QRect PictureRect() const;
    QSize sizeHint() const override { return QSize(105, 105); }

protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void dataChange();
    void updateData();
    void pictureChanged();
    bool fitted(const QSize &s) const;

    TExFieldDataLink m_dataLink;
    TPicture m_picture;
    TBorderStyle m_borderStyle = bsSingle;
    bool m_autoDisplay = true;
    bool m_shrinkToFit = false;
    bool m_center = true;
    bool m_pictureLoaded = false;
    bool m_quickDraw = true;
    bool m_zoomToFit = false;
    QColor m_color;
    QBuffer Memoria;
};
