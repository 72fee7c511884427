#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The central data module: both connections to the open folder, the shared datasets,
// the services of the core and the posting handlers. One instance, `DM`.
//
// Its methods are spread over several .cpp files by theme (TDM_*.cpp); this header is
// the one place that shows it whole. Each theme has its own section below.
class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // ---- Connections (TDM_Connection.cpp) ---------------------------------------------
    // Both connections always point at the same database file.
    static inline const QString SQLConName = QStringLiteral("FBConnection");
    static inline const QString I3CName = QStringLiteral("I3C");
    QSqlDatabase SQLCon() const;
    QSqlDatabase I3C() const;
    // (Re)opens both connections on the current folder; false (after showing why, and
    // with both connections closed) when either is refused.
    bool ConnectToDB(bool WithServer);
    void CloseConnections();
    bool Connected() const;

    // ---- Compressed copies (TDM_Archive.cpp) ------------------------------------------

    // ---- Sign-in and shared datasets (TDM_SignIn.cpp, TDM_DataSets.cpp) --------------

    // ---- Posting handlers and error translation (TDM_Posting.cpp, TDM_Errors.cpp) ----

    // ---- Keys, prices, codes and balances (TDM_Keys.cpp, TDM_Codes.cpp) --------------

    // ---- Data-module services (TDM_Services.cpp) ---------------------------------------

signals:
    // The caption of the main window's folder button follows the connection.
    void folderCaptionChanged(const QString &caption);
};

extern TDM *DM;
