#pragma once

#include "components/BarButton.h"
#include "platform/data/DataSource.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class TRecherche;

// The search box's link to its dataset: it keeps the box showing the current record while
// the operator is not typing in it.
class TRechercheDLink : public TDataLink
{
public:
    explicit TRechercheDLink(TRecherche *sControl);
    ~TRechercheDLink() override;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void EditingChanged() override;
    void RowsFetched(int) override {}

private:
    TRecherche *FControl;
};

using TKeyDownEvent = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;

// The standard search box of the list and document forms, bound to a dataset and one of
// its fields. Typing moves the dataset to the first record whose field begins with the
// text (any case) and completes the box with the rest of it, selected; a text beginning
// with "/" filters the dataset on every "/"-separated word instead. Up, Down and the wheel
// step through the records; Left at the start and Right at the end hand the focus on.
class TRecherche : public QLineEdit
{
    Q_OBJECT
public:
    explicit TRecherche(QWidget *parent = nullptr);
    ~TRecherche() override;

    TDataSet *DataSet() const { return FDataSet; }
    void setDataSet(TDataSet *ds);
    QString Field() const { return FField; }
    void setField(const QString &name);
    QString IndexName() const { return FIndexName; }
    void setIndexName(const QString &n) { FIndexName = n; }
    // Base filter kept under the "/" filter.
    QString Filter() const { return FFilter; }
    void setFilter(const QString &f);
    bool FullText() const { return FFullText; }
    void setFullText(bool v) { FFullText = v; }
    bool IgnoreText() const { return FIgnoreText; }
    void setIgnoreText(bool v) { FIgnoreText = v; }
    bool ShowNew() const { return FShowNew; }
    void setShowNew(bool v);
    QWidget *NextControl() const { return FNextControl; }
    void setNextControl(QWidget *w) { FNextControl = w; }
    QWidget *PreviousControl() const { return FPreviousControl; }
    void setPreviousControl(QWidget *w) { FPreviousControl = w; }

    std::function<void(QObject *Sender)> OnNew;   // New button or F2
    std::function<void(QObject *Sender)> EAction; // each data-set change
    // The form's key handler; Key set to 0 there stops the key.
    TKeyDownEvent OnKeyDown() const { return FOnKeyDown; }
    void setOnKeyDown(TKeyDownEvent handler);

    bool EofLine() const;
    bool BofLine() const;
    bool IsEmpty() const { return text().isEmpty(); }
    // Empties the box without searching or filtering.
    void ForceClear();
    // Shows the current record's text of the field unless the operator is typing here.
    void SetToCurrent();
    // End of the form's set-up: shows the current record.
    void Loaded();

    TBarButton *NewButton() const { return FNew; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    friend class TRechercheDLink;
    void Change();
    void DataSetChanged();
    void EditingChanged();
    void ActiveChanged();
    void showCurrent();          // current record's text, guard raised, failures ignored
    QString currentText() const; // throws when the field is missing
    void alignIndex();
    // The box's index sorts its field without regard to letter case.
    bool caseBlindIndexOnField() const;
    // Reads the rest of a list that the server searched, a slice at a time while the
    // program is idle, then sorts it on the box's index: later keys search in memory.
    void readRestLater();
    void readRestSlice();
    void setGuardedText(const QString &text, int selectBackTo);
    void layoutButton();
    void newClick();
    void callKeyDown(int &key, Qt::KeyboardModifiers shift);

    QPointer<QWidget> FNextControl;
    QPointer<QWidget> FPreviousControl;
    TBarButton *FNew = nullptr;
    bool FIgnoreText = false;
    bool FFullText = true;
    QPointer<TDataSet> FDataSet;
    QString FField;
    TDataSource *FDataSource;
    std::unique_ptr<TRechercheDLink> FDataLink;
    QString FIndexName, FFilter;
    bool FGuard = false;
    bool FSelectOnRelease = false; // the click that gave the focus selects the whole text
    bool FShowNew = false;
    TKeyDownEvent FOnKeyDown;
    QTimer *FReadRest = nullptr;
};
