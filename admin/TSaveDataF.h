#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>

class QLineEdit;
class TqoButton;
class TqoHeader;

// " Assistant de sauvegrade": a compressed copy of the open folder written into a chosen
// directory, named after the folder and the moment. The copy is made while the user is
// still signed in (the database is frozen for the time of the copy); the user is signed
// out only once the copy is whole. A copy that fails says why and changes nothing.
class TSaveDataF : public QDialog
{
    Q_OBJECT
public:
    explicit TSaveDataF(QWidget *parent = nullptr);

    TqoHeader *Header = nullptr;
    QLineEdit *eDirectory = nullptr;
    TqoButton *SaveBtn = nullptr;
    TqoButton *Annuler = nullptr;
    // The copy written by the last SaveData.
    QString WrittenFile;

    void FormCreate();
    void SaveData();

    // The directory offered when none is remembered: "qolma/" on the volume of the program
    // when it may be written there, else in the user's home folder.
    static QString DefaultCopyFolder();
    // The name of a copy of the open folder made at When into Directory (ending with "/"):
    // folder, blank, time stamp, ".QVK"; a copy of that name already there is never
    // replaced: " (2)", " (3)" ... is added before the extension.
    static QString CopyFileName(const QString &Directory, const QDateTime &When);
    // The clock of the copies' names (tests set it).
    static inline std::function<QDateTime()> Now;

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
};
