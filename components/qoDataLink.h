#pragma once

#include "components/qoTypes.h"
#include "platform/data/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class TqoDataLink;

// The form's handler, called before every action: it carries out the actions the
// navigator leaves to the form (search, print, filter, accept, options, menu, export) and
// may set Continue to false to stop any action.
using EExecute = std::function<void(QObject *Sender, int Index, bool &Continue)>;
using eProcedure = std::function<void(QObject *Sender)>;
using EScroll = std::function<void(QObject *Sender)>;

// The navigator's own link to its data source: every data event reaches the navigator.
class TGMDataLink : public TDataLink
{
public:
    explicit TGMDataLink(TqoDataLink *ANav);
    ~TGMDataLink() override;

protected:
    void DataEvent(TDataEvent event, qintptr info) override;
    void ActiveChanged() override;
    void EditingChanged() override;

private:
    TqoDataLink *FNavigator;
};

// The record navigator of a list or document form: no buttons of its own; it turns the
// numbered actions of TqoNavBtn into operations on the linked dataset, after the form's
// OnExecute handler has had its say. The main window lends it its bar buttons and keys.
class TqoDataLink : public QObject
{
    Q_OBJECT
public:
    explicit TqoDataLink(QObject *owner = nullptr);
    ~TqoDataLink() override;

    QString Caption() const { return fCaption; }
    void setCaption(const QString &c) { fCaption = c; }
    TDataSource *DataSource() const;
    void setDataSource(TDataSource *ds);
    QWidget *SearchPanel() const { return FSearchPanel; }
    void setSearchPanel(QWidget *panel);
    bool ConfirmDelete() const { return FConfirmDelete; }
    void setConfirmDelete(bool c) { FConfirmDelete = c; }
    TqoDBButtonSet VisibleBtns() const { return FVisibleBtns; }
    // Stores the set (even an unchanged one) and fires OnButtonSetChanged.
    void setVisibleBtns(TqoDBButtonSet s);

    eProcedure PostDelete;                         // after a record was deleted (Sender nullptr)
    eProcedure OnScroll;                           // after the dataset changed, scrolled or posted
    std::function<void(QObject *Sender)> OnCancel; // kept for the forms; never fired here
    EExecute OnExecute;                            // the form's NavigatorExecute
    EScroll OnButtonSetChanged;                    // the button sets or the data state changed

    // The actions the dataset allows at this moment (recomputed before every action, key
    // and data event other than a field change).
    TqoDBButtonSet ActiveButtons;

    // Runs action Index (0..17): OnExecute first, then the dataset operation.
    void ChData(int Index);
    // Key-down entry (Qt key and modifiers): runs the action the key stands for and sets
    // Key to 0 when it took the key.
    void LaTouche(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    // End of the form's set-up: computes ActiveButtons and tells the bar.
    void Loaded();
    void UpdateActiveButtons();
    void DataChanged(TDataEvent Event, qintptr Info);

    // The delete question: Caption, a carriage return, "Supprimer l'enregistrement ?".
    QString DeleteQuestion() const;

signals:
    // Emitted with every OnButtonSetChanged, for listeners beside the form's own handler
    // (the main window's bar).
    void buttonSetChanged();

private:
    void fireButtonSetChanged();

    bool FConfirmDelete = true;
    QString fCaption;
    TqoDBButtonSet FVisibleBtns;
    QPointer<QWidget> FSearchPanel;
    std::unique_ptr<TGMDataLink> DataLink;
};

// Field when it still belongs to DataSet's field list (a field pointer kept by a control may
// outlive its field: datasets rebuild their fields when they open), else nullptr.
TField *LiveField(const TDataSet *DataSet, TField *Field);

// A link from a control to one field of a data source, as the platform's field data link:
// it resolves the field by name, tells the control of record and editing changes, puts
// the dataset into edit mode on request and asks the control for its text before a post.
class TqoFieldDataLink : public TDataLink
{
public:
    TqoFieldDataLink();
    ~TqoFieldDataLink() override;

    QWidget *Control() const { return FControl; }
    void setControl(QWidget *c) { FControl = c; }
    QString FieldName() const { return FFieldName; }
    void setFieldName(const QString &name);
    // The field, or nullptr when it is gone (its dataset closed, rebuilt or destroyed its
    // fields): a link never hands out a destroyed field.
    TField *Field() const;
    bool Editing() const { return FEditing; }
    // Not read-only, a field, and the field can be modified.
    bool CanModify() const;
    // Puts the dataset into edit mode when CanModify; returns Editing.
    bool Edit();
    // Marks the field as changed by the control.
    void Modified() { FModified = true; }
    bool IsModified() const { return FModified; }
    // Fires OnDataChange and clears the mark.
    void Reset();

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnActiveChange;

protected:
    void DataEvent(TDataEvent event, qintptr info) override;
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField *field) override;
    void LayoutChanged() override;
    void RecordChanged(TField *field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void SetField(TField *f);
    void SetEditing(bool e);

    TField *FField = nullptr;
    QString FFieldName;
    QPointer<QWidget> FControl;
    bool FEditing = false;
    bool FModified = false;
};
