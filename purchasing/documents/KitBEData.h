#pragma once

#include "core/datamodule/DataFrame.h"
#include "documents/editor/OrderedLines.h"
#include "documents/lineentry/LineOutcome.h"

class TDataSource;
class TSQLQuery;
class TqoDataSet;

// The components a kit received on a receipt line is broken down into (KITBE), each with
// its quantity per kit, its theoretical price and the share of the line's value it takes.
class TKitBEData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TKitBEData(QObject *parent = nullptr);

    static constexpr int Placeholder = 2147483647;
    TSQLQuery *QKITBE = nullptr;
    TqoDataSet *kitBE = nullptr;
    TDataSource *dsKitBE = nullptr;
    TDataSet *DS = nullptr; // the receipt's lines, on the kit's line

    void OpenKit(TDataSet *Lines);
    bool IsPlaceholderRow() const;
    // Confirms the entry row: a new component (Product, from the product list) or the
    // current one. A product already among the components is updated once a YesNo question is
    // agreed; declined when the quantity is not above 0 or the price below 0.
    TLineOutcome ConfirmKit(bool NewComponent, int Product, int ProductNature, double Qte, double Prix,
                            const TLineAnswers &Answers = {});
    static const QString UpdateQuestion;
    // "Calculer": the line's value shared in proportion to the theoretical prices.
    void Calculer();
    // The components as the line deletion every editor shares takes them: the last one
    // refused before the question, the row deleted and its product read again.
    TOrderedLines KitLines;

private:
    void kitBEBeforePost(TDataSet *D);
    void kitBECalcFields(TDataSet *D);
    bool m_indexed = false;
};
