#pragma once

#include <QColor>
#include <QImage>
#include <QToolButton>
#include <QVector>
#include <QWidget>

#include <functional>

class QColorDialog;
class QFrame;

enum TGlyphType { gtForeground, gtBackground, gtLines, gtCustom };

// A swatch of the palette, or the colour part of TColorBtn (with a glyph): a flat tool
// button that paints its colour.
class TColBtn : public QToolButton
{
    Q_OBJECT
public:
    explicit TColBtn(QWidget *parent = nullptr);
    QColor Color() const { return m_color; }
    void setColor(const QColor &c);
    QImage Glyph() const { return m_glyph; }
    // A strip of NumGlyphs pictures side by side: normal, then disabled.
    void setGlyph(const QImage &glyph, int numGlyphs);
    int Tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }

signals:
    void rightPressed();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    QColor m_color = Qt::black;
    QImage m_glyph;
    int m_numGlyphs = 1;
    int m_tag = 0;
};

// The palette inside the popup: automatic button, 40 fixed colours, 16 custom colours,
// a swatch for one further colour and the button that opens the colour dialog.
class TColorPicker : public QWidget
{
    Q_OBJECT
public:
    explicit TColorPicker(QWidget *parent = nullptr);

    QColor DDAutoColor() const { return m_ddAutoColor; }
    void setDDAutoColor(const QColor &c);
    bool DDIsAuto() const { return m_ddIsAuto; }
    void setDDIsAuto(bool v);
    bool DDFlat() const { return m_ddFlat; }
    void setDDFlat(bool v);
    bool AutoClicked() const { return m_autoClicked; }
    QColor DDSelColor() const { return m_ddSelColor; }

    TColBtn *AutoBtn;
    TColBtn *OtherColBtn;
    QVector<TColBtn *> ColBtns;     // 40
    QVector<TColBtn *> CustColBtns; // 16
    QToolButton *OtherBtn;
    QFrame *FSeparator;

    // Asks for a colour; tests replace it.
    static std::function<bool(QColor &color, QWidget *parent)> ColorDialog;

signals:
    // A swatch or the automatic button was chosen.
    void chosen();

private:
    void choose(TColBtn *b);
    void editCustom(TColBtn *b);
    void otherColor();

    bool m_ddFlat = true;
    QColor m_ddAutoColor;
    bool m_ddIsAuto = true;
    bool m_autoClicked = false;
    QColor m_ddSelColor = Qt::black;
    bool m_otherOk = false;
    friend class TColPickDlg;
};

class TColorBtn;

// The borderless stay-on-top popup holding the palette; it frees itself when it closes.
class TColPickDlg : public QWidget
{
    Q_OBJECT
public:
    explicit TColPickDlg(QWidget *parent = nullptr);
    TColorPicker *ColPick;
    TColorBtn *SendCtrl = nullptr;
    bool CloseOk = false;
    QColor SelectedColor;
    void Drop(TColorBtn *sender);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
};

// The font-colour button of the rich-text toolbar: a colour part showing the active
// colour, and an arrow part that opens the palette.
class TColorBtn : public QWidget
{
    Q_OBJECT
public:
    explicit TColorBtn(QWidget *parent = nullptr);

    QColor ActiveColor() const { return m_activeColor; }
    void setActiveColor(const QColor &c);
    QColor TargetColor() const { return m_targetColor; }
    void setTargetColor(const QColor &c) { m_targetColor = c; }
    QColor AutomaticColor() const { return m_automaticColor; }
    void setAutomaticColor(const QColor &c) { m_automaticColor = c; }
    bool IsAutomatic() const { return m_isAutomatic; }
    void setIsAutomatic(bool v) { m_isAutomatic = v; }
    bool Flat() const { return m_flat; }
    void setFlat(bool v);
    bool DropDownFlat() const { return m_dropDownFlat; }
    void setDropDownFlat(bool v) { m_dropDownFlat = v; }
    TGlyphType GlyphType() const { return m_glyphType; }
    void setGlyphType(TGlyphType t);
    QImage Glyph() const;
    void setGlyph(const QImage &bitmap);
    QString AutoBtnCaption() const { return m_autoBtnCaption; }
    void setAutoBtnCaption(const QString &s) { m_autoBtnCaption = s; }
    QString OtherBtnCaption() const { return m_otherBtnCaption; }
    void setOtherBtnCaption(const QString &s) { m_otherBtnCaption = s; }
    QString RegKey() const { return m_regKey; }
    void setRegKey(const QString &key);
    int DDArrowWidth() const { return m_ddArrowWidth; }
    void setDDArrowWidth(int w);
    bool AutoClicked() const { return m_autoClicked; }

    // Opens the palette below the control; the popup is returned for the caller's tests.
    TColPickDlg *DropDown();
    void Resize(int height);

    TColBtn *Btn1;
    QToolButton *Btn2;

    // The 16 custom colours shared by every colour button of the program.
    static QVector<QColor> CustomColors;
    static void ReadCustomColors(const QString &regKey);
    static void WriteCustomColors(const QString &regKey);

signals:
    void clicked();        // OnClick
    void beforeDropDown(); // BeforeDropDown

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    friend class TColPickDlg;
    bool m_flat = true;
    bool m_dropDownFlat = true;
    int m_ddArrowWidth = 12;
    QColor m_activeColor = Qt::black;
    QColor m_automaticColor = Qt::black;
    QColor m_targetColor = Qt::black;
    TGlyphType m_glyphType = gtForeground;
    bool m_isAutomatic = true;
    QString m_autoBtnCaption = QStringLiteral("Automatique");
    QString m_otherBtnCaption = QStringLiteral("&Autres couleurs...");
    QString m_regKey = QStringLiteral("qolma");
    bool m_autoClicked = false;
    bool m_resizing = false;
};
