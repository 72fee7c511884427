#pragma once

#include "platform/data/Field.h" // TAlignment, shared with the fields' display alignment

#include <QColor>
#include <QFlags>

#include <initializer_list>

// Types shared by the in-house controls.

enum TBtnState { bsInactive, bsActive, bsDown, bsDownAndOut };

enum TButtonLayout { blPictureLeft, blPictureRight, blPictureTop, blPictureBottom };

enum TDropDownPosition { PositionDown, PositionRight };

enum TDropDownDirection { DirectionDown, DirectionRight };

enum TBorderKind { bkLeft = 0x1, bkTop = 0x2, bkRight = 0x4, bkBottom = 0x8 };
Q_DECLARE_FLAGS(TqoBorders, TBorderKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TqoBorders)
inline constexpr TqoBorders AllBorders{bkLeft | bkTop | bkRight | bkBottom};

enum TColorScheme {
    csNeoDesert,
    csNeoSky,
    csNeoGrass,
    csNeoSilver,
    csNeoRose,
    csNeoSun,
    csDesert,
    csGrass,
    csSky,
    csSun,
    csRose,
    csSilver,
    csTransparentSilver,
    csTransparentSky,
    csCustom
};

enum TqoDrawStateFlag { qoDefault = 0x1, qoHotLight = 0x2, qoSelected = 0x4 };
Q_DECLARE_FLAGS(TqoDrawState, TqoDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TqoDrawState)

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// Results of a modal form, as the dialogs and buttons return them.
enum TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14
};

// Colours. An invalid QColor is "no colour": no outline, no focus rectangle, and a face
// without colour shows the parent's background.
inline const QColor clNone;
inline QColor rgb(unsigned rrggbb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rrggbb));
}
// Colours written as stored values ($00BBGGRR).
inline QColor fromTColor(unsigned bbggrr)
{
    return QColor(int(bbggrr & 0xFF), int((bbggrr >> 8) & 0xFF), int((bbggrr >> 16) & 0xFF));
}
inline unsigned toTColor(const QColor &c)
{
    return unsigned(c.red()) | (unsigned(c.green()) << 8) | (unsigned(c.blue()) << 16);
}

// The desktop colours the controls are drawn with, fixed so that every workstation shows
// the program alike.
inline const QColor clBlack = rgb(0x000000);
inline const QColor clWhite = rgb(0xFFFFFF);
inline const QColor clGray = rgb(0x808080);
inline const QColor clSilver = rgb(0xC0C0C0);
inline const QColor clNavy = rgb(0x000080);
inline const QColor clGreen = rgb(0x008000);
inline const QColor clBtnFace = rgb(0xF0F0F0);
inline const QColor clBtnHighlight = rgb(0xFFFFFF);
inline const QColor clBtnShadow = rgb(0xA0A0A0);
inline const QColor clBtnText = rgb(0x000000);
inline const QColor clGrayText = rgb(0x6D6D6D);
inline const QColor clHotLight = rgb(0x0066CC);
inline const QColor clWindow = rgb(0xFFFFFF);

// The record navigator's actions; the ordinal is the action number of ChData, OnExecute and
// the Tag of the main window's bar buttons.
enum TqoNavBtn {
    dxFirst,
    dxPrior,
    dxNext,
    dxLast,
    dxInsert,
    dxDelete,
    dxEdit,
    dxPost,
    dxCancel,
    dxRefresh,
    dxSearch,
    dxPrint,
    dxFilter,
    dxAccept,
    dxOptions,
    dxMenu,
    dxNone,
    dxExport
};

// A set of navigator actions (bit n: action n).
class TqoDBButtonSet
{
public:
    constexpr TqoDBButtonSet() = default;
    constexpr TqoDBButtonSet(std::initializer_list<TqoNavBtn> actions)
    {
        for (TqoNavBtn a : actions)
            m_bits |= 1u << a;
    }
    static constexpr TqoDBButtonSet fromBits(quint32 bits)
    {
        TqoDBButtonSet s;
        s.m_bits = bits;
        return s;
    }
    constexpr quint32 bits() const { return m_bits; }
    constexpr bool contains(TqoNavBtn a) const { return (m_bits >> a) & 1u; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr TqoDBButtonSet &operator<<(TqoNavBtn a)
    {
        m_bits |= 1u << a;
        return *this;
    }
    constexpr void remove(TqoNavBtn a) { m_bits &= ~(1u << a); }
    constexpr void clear() { m_bits = 0; }
    constexpr bool operator==(const TqoDBButtonSet &o) const { return m_bits == o.m_bits; }

private:
    quint32 m_bits = 0;
};
