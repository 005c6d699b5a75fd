#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "BitmapList.h"
#include "Directory.h"
#include "SkinFrame.h"
#include "WaveList.h"

class Announcer;
class ErrorReporter;
class LinkLabel;
class LinkOpener;
class ListImage;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class RandomSource;
class SoundOutput;

// What the window reaches outside itself; tests hand in fakes.
struct TfServices {
    std::unique_ptr<SoundOutput> sound;
    // Not owned; must outlive the window.
    LinkOpener* opener = nullptr;
    std::unique_ptr<RandomSource> random;
    // Where a handler's error goes: the application's error box. Not owned.
    ErrorReporter* errors = nullptr;
    // The range list and the link list; the built-in ones when not given.
    std::function<directory::StringList()> lists;
    // The banners; the built-in ones when not given.
    std::optional<BitmapList> banners;
};

// The program's one window: the number edit, the result panel, the picture and version
// column, the banner, and the directory they work on. Every change of the number text runs
// one complete lookup at once; every key pressed in the edit clicks.
class Tf : public SkinFrame {
    Q_OBJECT

  public:
    explicit Tf(TfServices services, QWidget* parent = nullptr);
    ~Tf() override;

    // Handlers, as the controls and the timer call them.
    void FormCreate();
    void edtPhoneChange();
    void edtPhoneKeyDown();
    void btnStartClick();
    void Timer1Timer();
    void ClearInfo();
    void ShowBanner();

    // Unpacks the built-in lists into SL1 and loads the directory's tables from them, once.
    // The window's first paint needs neither, so FormCreate leaves this until right after
    // it; a lookup that comes sooner does it first.
    void loadDirectory();

    static const QString kVersionText;
    static const QString kCreditsText;
    static const QString kInvalidNumber;
    static const QString kUnknownOperator;
    static const QString kDateHint;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The media manifest read once for every list the window shows.
    Tf(TfServices services, const std::vector<MediaManifestEntry>& manifest, QWidget* parent);

    // Controls, named as the window's design names them.
    QFrame* Panel1;
    QLabel* Label1;
    QLineEdit* edtPrefix;
    QLineEdit* edtPhone;
    QPushButton* btnStart;
    ListImage* LImage2;
    QLabel* Label3;
    QLabel* lblPhone;
    QLabel* Label4;
    QLabel* lblOpsos;
    QLabel* Label5;
    QLabel* lblDate;
    QLabel* Label6;
    QLabel* lblRegion;
    LinkLabel* lblLink1;
    LinkLabel* lblLink2;
    QLabel* img1;
    QLabel* img2;
    QLabel* lblVersion;
    QLabel* Label7;
    LinkLabel* lblSite;
    ListImage* LImage1;
    LinkLabel* lblReklama;
    QFrame* Bevel1;
    QFrame* Bevel2;
    QFrame* Bevel3;
    QFrame* Bevel4;
    QTimer* Timer1;

    // Components and module state.
    directory::StringList SL1;
    BitmapList GL1;
    BitmapList GL2;
    WaveList WL1;
    directory::Directory Dir;
    int BannerCount = 0;
    int BannerIndex = 0;

    std::unique_ptr<RandomSource> m_random;
    LinkOpener* m_opener;
    ErrorReporter* m_errors;
    std::function<directory::StringList()> m_lists;
    // Where a new version of the program is to be had.
    QString m_site;

    // Speaks what the result panel shows once the text has stopped changing for a moment, so
    // that fast typing is answered once.
    Announcer* m_announcer;
    QTimer* m_settle;
    // The number as the announcement says it: in groups, also where the panel shows it
    // without.
    QString m_spokenPhone;

    // The texts a change of the number gives the result labels, kept until the lookup has
    // finished and then set where they differ from what the labels show: a label that ends
    // as it began tells assistive technology nothing. Empty outside a change.
    std::optional<std::vector<std::pair<QLabel*, QString>>> m_pendingTexts;

    void createControls();
    void setValue(QLabel* label, const QString& text);
    void showPendingTexts();
    void announceAnswer();
    int settleDelay() const;
    void nameBanner();
    void presentFound(const directory::LookupResult& result);
    void presentCredits();
    void setHint(QWidget* control, bool on);
    void report(const Status& error);
};
