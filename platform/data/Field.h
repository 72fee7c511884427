#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

class TDataSet;

// Data types of fields. Values are held as QVariant:
//   ftString, ftMemo -> QString         ftSmallint, ftInteger -> int    ftLargeint -> qlonglong
//   ftFloat, ftBCD   -> double          ftBoolean -> bool               ftBlob -> QByteArray
//   ftDate -> QDate   ftTime -> QTime   ftDateTime (timestamp) -> QDateTime
// ftBCD is a fixed-point numeric: values are rounded to Scale decimals when stored.
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftBlob
};

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

// Provider flags: which fields the generated INSERT/UPDATE/DELETE statements use.
enum TProviderFlag { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
using TProviderFlags = int;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// What a number stands for, which decides how grids, labels and edits show it: an amount of
// money with the amount decimals, a unit price with the price decimals, a quantity with at
// most the quantity decimals, a percentage followed by "%". nkNone: the field's DisplayFormat,
// else the default float format.
enum TNumberKind { nkNone, nkAmount, nkPrice, nkQuantity, nkPercent };

class TField;
using TFieldNotifyEvent = std::function<void(TField *Sender)>;
using TFieldGetTextEvent = std::function<void(TField *Sender, QString &Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField *Sender, const QString &Text)>;

// One column of a dataset. Owned by its dataset; reads and writes the dataset's active
// record (the record being edited, calculated, filtered or reconciled, else the current one).
class TField
{
public:
    TField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, int size = 0,
           TFieldKind kind = fkData);
    virtual ~TField();
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    TDataSet *DataSet() const { return m_dataSet; }
    QString FieldName() const { return m_fieldName; }
    TFieldType DataType() const { return m_dataType; }
    TFieldKind FieldKind() const { return m_kind; }
    int Size() const { return m_size; } // characters for text fields
    void setSize(int size) { m_size = size; }
    int Precision() const { return m_precision; }
    void setPrecision(int p) { m_precision = p; }
    int Scale() const { return m_scale; } // decimals of ftBCD
    void setScale(int s) { m_scale = s; }
    int Index() const;                        // position in DataSet()->Fields()
    int FieldNo() const { return m_fieldNo; } // 1-based position in the record, 0 when not a data field
    bool IsBlob() const { return m_dataType == ftMemo || m_dataType == ftBlob; }
    bool IsNumeric() const;
    bool IsText() const { return m_dataType == ftString || m_dataType == ftMemo; }

    // Values of the active record.
    QVariant Value() const;
    void setValue(const QVariant &value);
    bool IsNull() const;
    void Clear() { setValue(QVariant()); }
    QString AsString() const;
    void setAsString(const QString &v);
    int AsInteger() const;
    void setAsInteger(int v);
    qlonglong AsLargeInt() const;
    void setAsLargeInt(qlonglong v);
    double AsFloat() const;
    void setAsFloat(double v);
    bool AsBoolean() const;
    void setAsBoolean(bool v);
    QDateTime AsDateTime() const;
    void setAsDateTime(const QDateTime &v);
    QByteArray AsBytes() const;
    void setAsBytes(const QByteArray &v);

    // The value the record had when it was fetched or last applied (the value before the
    // pending change of a client dataset; the value before the edit of other datasets).
    QVariant OldValue() const;
    // During OnReconcileError: the value the failed statement carried; writing it corrects
    // the cached change that the next ApplyUpdates sends. Elsewhere the same as Value.
    QVariant NewValue() const;
    void setNewValue(const QVariant &value);
    // During OnReconcileError: the value on the server when it is known, else null.
    QVariant CurValue() const;

    // Text: DisplayText for grids and labels (DisplayFormat), Text for editing
    // (EditFormat); both go through OnGetText when assigned. setText goes through OnSetText.
    QString DisplayText() const;
    QString Text() const;
    void setText(const QString &text);

    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void setDisplayLabel(const QString &s);
    QString DisplayName() const { return DisplayLabel(); }
    QString DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &s);
    // How float and fixed-point fields that have no DisplayFormat of their own are shown,
    // program-wide (the company's decimals with thousands separators: "#,##0.00"); empty,
    // every digit. Editing (Text) keeps every digit.
    static void setDefaultFloatFormat(const QString &Format);
    static QString DefaultFloatFormat();
    // The kind of number the field holds: the one set here, else the one the program-wide
    // resolver names from the field's name and origin. A percentage with an AmountFlag is an
    // amount on the records whose AmountFlag field holds 1 (a discount per unit).
    TNumberKind NumberKind() const;
    QString AmountFlag() const;
    void setNumberKind(TNumberKind Kind, const QString &AmountFlag = QString());
    using TNumberKindResolver = std::function<TNumberKind(const TField *Field, QString &AmountFlag)>;
    static void setNumberKindResolver(TNumberKindResolver Resolver);
    // The decimals of each kind, program-wide (the company's options).
    static void setKindDecimals(int Amount, int Price, int Quantity);
    QString EditFormat() const { return m_editFormat; }
    void setEditFormat(const QString &s) { m_editFormat = s; }
    int DisplayWidth() const;
    void setDisplayWidth(int w);
    bool Visible() const { return m_visible; }
    void setVisible(bool v);
    TAlignment Alignment() const;
    void setAlignment(TAlignment a)
    {
        m_alignment = a;
        m_alignmentSet = true;
    }

    bool Required() const { return m_required; }
    void setRequired(bool r) { m_required = r; }
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool r) { m_readOnly = r; }
    bool CanModify() const;
    // A literal (number or quoted text) given to the field of every new record.
    QString DefaultExpression() const { return m_defaultExpression; }
    void setDefaultExpression(const QString &s) { m_defaultExpression = s; }
    QVariant DefaultValue() const; // DefaultExpression as a value of the field's type
    TProviderFlags ProviderFlags() const { return m_providerFlags; }
    void setProviderFlags(TProviderFlags f) { m_providerFlags = f; }
    // "TABLE.COLUMN" the field was read from, empty for expressions.
    QString Origin() const { return m_origin; }
    void setOrigin(const QString &o) { m_origin = o; }
    int Tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }

    // Lookup fields (FieldKind fkLookup): the value of LookupResultField of the record of
    // LookupDataSet whose LookupKeyFields equal this dataset's KeyFields.
    TDataSet *LookupDataSet() const { return m_lookupDataSet; }
    void setLookupDataSet(TDataSet *ds) { m_lookupDataSet = ds; }
    QString KeyFields() const { return m_keyFields; }
    void setKeyFields(const QString &s) { m_keyFields = s; }
    QString LookupKeyFields() const { return m_lookupKeyFields; }
    void setLookupKeyFields(const QString &s) { m_lookupKeyFields = s; }
    QString LookupResultField() const { return m_lookupResultField; }
    void setLookupResultField(const QString &s) { m_lookupResultField = s; }

    // Asks the controls linked to this field to take the focus.
    void FocusControl();

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate; // may throw to refuse; Value() then reads the proposed value
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // Converts a value to this field's type (throws EDatabaseError on a value it cannot take).
    QVariant convert(const QVariant &v) const;
    // Text of a value of this field's type without events or formats.
    QString formatValue(const QVariant &v, bool display) const;

private:
    friend class TDataSet;
    QString shownText(bool display) const;
    TDataSet *m_dataSet;
    QString m_fieldName;
    TFieldType m_dataType;
    int m_size;
    int m_precision = 0;
    int m_scale = 0;
    TFieldKind m_kind;
    int m_fieldNo = 0;
    int m_slot = -1; // position of the value in a record
    QString m_displayLabel, m_displayFormat, m_editFormat, m_defaultExpression, m_origin;
    int m_displayWidth = 0;
    bool m_visible = true;
    TAlignment m_alignment = taLeftJustify;
    bool m_alignmentSet = false;
    bool m_required = false;
    bool m_readOnly = false;
    TProviderFlags m_providerFlags = pfInUpdate | pfInWhere;
    int m_tag = 0;
    TDataSet *m_lookupDataSet = nullptr;
    QString m_keyFields, m_lookupKeyFields, m_lookupResultField;
    bool m_persistent = false;
    TNumberKind m_kindSet = nkNone;
    bool m_kindExplicit = false;
    QString m_amountFlagSet;
    mutable TNumberKind m_kindResolved = nkNone;
    mutable QString m_amountFlagResolved;
    mutable int m_kindGeneration = -1;
};

const char *FieldTypeName(TFieldType t);

// The platform's number format patterns ("#,##0.00", "0.000;-0.000;\"\"", literal text in
// quotes), with the separators of the default QLocale.
QString FormatFloat(const QString &format, double value);
// A number as grids and labels (Display) or edits show a number of that kind: "1 234,50",
// "3,45", "2,5", "10 %"; edits without thousands separators nor "%".
QString NumberText(double Value, TNumberKind Kind, bool Display);
// The decimals program-wide of a kind (nkPrice: the price decimals ...).
int KindDecimals(TNumberKind Kind);
// A platform date/time pattern ("dd/mm/yyyy hh:nn") as a Qt one ("dd/MM/yyyy hh:mm").
QString QtDateTimeFormat(const QString &format);
