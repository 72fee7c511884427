#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QTabWidget;
class TDataSet;
class TDataSource;
class TProGrid;

// "Ecarts": the deviation (ECART) of every line, typed over the current row of its own grid.
// Enter and Down store it and go to the next line, Up to the previous one, Esc gives back the
// stored value. A refusal (the edit lock of the lines' frame) keeps what was typed.
class TLineDeviations : public QWidget
{
    Q_OBJECT
public:
    TLineDeviations(TDataSource *Lines, const QString &LotCaption, QWidget *parent = nullptr);
    ~TLineDeviations() override;

    TProGrid *Grid = nullptr;
    QLineEdit *eEcart = nullptr;

    // Stores the typed deviation into the current line when it differs from the stored one.
    void Write();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    struct Link;
    std::unique_ptr<Link> m_link;
    TDataSet *lines() const;
    void follow();
    bool m_writing = false;
};

// Adds "Ecarts" to the bottom pages under a document's lines (the lines being the first page).
struct TLinePages {
    TLineDeviations *Deviations = nullptr;
    QTabWidget *Pages = nullptr;

    void Build(QTabWidget *Bottom, TDataSource *Lines, const QString &LotCaption);
};
