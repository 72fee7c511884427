#pragma once

#include <QWidget>

class TDataFrame;
class TDataSet;
class TDataSource;
class TGridRowEditor;
class TProGrid;
class TqoDataSet;
class QToolButton;

// The contact persons of a third party or a group, docked into a tab of its card.
class TContacts : public QWidget
{
    Q_OBJECT
public:
    explicit TContacts(QWidget *parent = nullptr);

    TDataFrame *Data = nullptr;
    TqoDataSet *Contacts = nullptr;
    TDataSource *dsContacts = nullptr;
    TProGrid *Grid = nullptr;
    QToolButton *DeleteBtn = nullptr;
    TGridRowEditor *Lines = nullptr; // the contacts typed in place
    int CX = 0;                      // the third party the panel is open for

    void DockTo(QWidget *DockSite);
    void OpenContact(int Tiers);
    void ContactsBeforePost(TDataSet *DataSet);
    // Read-only for a user who may only look.
    void setViewOnly(bool On);
    void DeleteContact();
};
