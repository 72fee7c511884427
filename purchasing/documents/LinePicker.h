#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLabel;
class TDataSet;
class TDataSource;
class TExDBEdit;
class TGridRowEditor;
class TProGrid;
class TSimpleDataSet;

// A borderless picker a purchase editor lays in one of its pages: the documents of a
// supplier with something left to carry over, and the open lines of the current one, each
// with the quantity the operator takes ("LIV", 0 to start with). It writes nothing: the
// editor walks the lines and writes its own.
class TLinePicker : public QWidget
{
    Q_OBJECT
public:
    explicit TLinePicker(QWidget *parent = nullptr);
    ~TLinePicker() override;

    TSimpleDataSet *Documents = nullptr;
    TSimpleDataSet *Details = nullptr;
    TDataSource *dsDocuments = nullptr;
    TDataSource *dsDetails = nullptr;
    TProGrid *GDocuments = nullptr;
    TProGrid *GDetails = nullptr;
    // The quantity taken, typed over the current line ("Quantité"): Enter keeps it and goes
    // to the next line, Up and Down too, Esc drops it.
    TGridRowEditor *Lines = nullptr;
    TExDBEdit *LivEdit = nullptr;
    // Ctrl + the keypad's divide key in the lines: the editor splits the line over lots.
    std::function<void(QObject *Sender)> OnDivide;

    // The document whose lines are open.
    QVariant OpenCode() const { return m_open; }
    // Appends, after the current line, a copy of it for each (lot, quantity): LOT takes the
    // lot and LIV the quantity. The current line stays as it was.
    void AppendCopies(const QList<QPair<int, double>> &LotsAndQuantities);
    // The lines whose LIV is above 0.
    QList<QVariantMap> TakenLines() const;

protected:
    void Build(const QString &DocumentsSql, const QString &DetailsSql, const QString &DetailsParam);
    void SetColumns(const QList<QPair<QString, QString>> &DocumentColumns,
                    const QList<QPair<QString, QString>> &DetailColumns);
    // Reopens the lines when another document became current.
    void FollowDocument();
    void CloseDetails();
    // The quantities can be typed only while the document shown has open lines.
    void AllowTaking(bool On);
    virtual void DetailsOpened() {}
    // Ctrl + keypad divide without a divide handler.
    virtual void DivideWithoutHandler() {}
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QString m_detailsParam;
    QVariant m_open;
};
