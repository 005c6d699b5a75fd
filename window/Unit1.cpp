#include "Unit1.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include "AccessibleFactory.h"
#include "AfterFirstPaint.h"
#include "Announcer.h"
#include "BuiltinLists.h"
#include "ChosenChildrenAccessible.h"
#include "Cp1251.h"
#include "ErrorReporter.h"
#include "Fonts.h"
#include "LinkLabel.h"
#include "ListImage.h"
#include "MediaManifest.h"
#include "MediaResources.h"
#include "NumberEdit.h"
#include "Pictures.h"
#include "RandomSource.h"
#include "Skin.h"
#include "SotoskopApplication.h"
#include "TextLabel.h"

namespace {

constexpr int kBannerPeriodMs = 30000;
constexpr int kSettleMs = 500;
// While the text could still become a number, a pause is more likely a slow hand than the end
// of it: the invalid-number message waits longer before it is spoken.
constexpr int kUnfinishedSettleMs = 2000;
constexpr int kNumberDigits = 10;
constexpr int kKeyClickSound = 0;
constexpr int kFoundSound = 2;
constexpr QColor kGrey{128, 128, 128};
constexpr char kHintProperty[] = "sotoskopHint";

QString fromCp1251(std::string_view text) {
    return QString::fromStdString(text::utf8FromCp1251(text));
}

std::string toCp1251(const QString& text) {
    return text::cp1251FromUtf8(text.toStdString());
}

// Labels break lines at a lone CR or a lone LF alike.
QString labelText(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void setCaption(QLabel* label, const QString& text) {
    label->setText(labelText(text));
}

QLabel* makeLabel(QWidget* parent, const QRect& geometry, const QString& text, const QFont& font,
                  const QColor& color = {}) {
    auto* label = new TextLabel(parent);
    label->setText(labelText(text));
    label->setGeometry(geometry);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}

QFrame* makeBevel(QWidget* parent, const QRect& geometry) {
    auto* bevel = new QFrame(parent);
    bevel->setGeometry(geometry);
    // One lowered line: shaded top and left edges, lit bottom and right ones.
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bevel->setLineWidth(1);
    bevel->setAttribute(Qt::WA_TransparentForMouseEvents);
    return bevel;
}

// A picture drawn transparent: pixels of the colour of its bottom-left pixel let the panel
// show through.
QPixmap transparentPicture(const QString& path) {
    QImage image = readPicture(path, "BMP");
    if (image.isNull()) {
        return {};
    }
    // Clearing the key colour in place is one pass over the pixels, where a mask bitmap costs
    // several and shows the same.
    image.convertTo(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::replace(line, line + image.width(), key, QRgb(0));
    }
    return QPixmap::fromImage(std::move(image));
}

void sizeToText(LinkLabel* label, int left, int top) {
    label->setFont(tahomaFont(11, true, true));
    label->fitToText(left, top, 15);
}

// The panel as assistive technology reads it: a panel straight inside the window, holding
// every control on it but the command button, which is never on screen, the bevels, which are
// lines drawn round groups of controls and hold nothing, the phone picture, which only
// decorates, and the banner's picture, which its link names.
class PanelAccessible : public ChosenChildrenAccessible {
  public:
    explicit PanelAccessible(QFrame* panel) : ChosenChildrenAccessible(panel, QAccessible::Pane) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(widget()->window());
    }

  private:
    QWidgetList controls() const override {
        QWidgetList list = widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        list.removeIf([](const QWidget* control) {
            const QString name = control->objectName();
            return control->isWindow() || name == QLatin1String("btnStart") ||
                   name == QLatin1String("img1") || name == QLatin1String("LImage1") ||
                   control->metaObject() == &QFrame::staticMetaObject;
        });
        return list;
    }
};

QAccessibleInterface* panelAccessibleFactory(const QString& className, QObject* object) {
    auto* frame = qobject_cast<QFrame*>(object);
    if (frame == nullptr || className != QLatin1String("QFrame")) {
        return nullptr;
    }
    const auto* tf = qobject_cast<Tf*>(frame->window());
    return tf != nullptr && frame->parentWidget() == tf->clientArea() ? new PanelAccessible(frame)
                                                                      : nullptr;
}

QString makerSite(const std::vector<MediaManifestEntry>& manifest) {
    const auto entries = entriesOf(manifest, QStringLiteral("SITE"));
    return entries.empty() ? QString() : entries.front().Description;
}

}  // namespace

const QString Tf::kVersionText = QStringLiteral("Версия 3.0\n14.12.2010");
const QString Tf::kCreditsText =
    QStringLiteral("(с) Кедров\rИгорь Валентинович\rkedrov@kedr.example");
const QString Tf::kInvalidNumber = QStringLiteral("Указан некорректный номер телефона");
const QString Tf::kUnknownOperator =
    QStringLiteral("Неизвестный оператор (или некорректный номер телефона)");
const QString Tf::kDateHint = QStringLiteral("Дата регистрации компании");

Tf::Tf(TfServices services, QWidget* parent)
    : Tf(std::move(services), readManifest(readResource(kMediaManifest)), parent) {}

Tf::Tf(TfServices services, const std::vector<MediaManifestEntry>& manifest, QWidget* parent)
    : SkinFrame(parent),
      GL1(services.banners ? std::move(*services.banners)
                           : BitmapList::fromManifest(manifest, QStringLiteral("GL1"))),
      GL2(BitmapList::fromManifest(manifest, QStringLiteral("GL2"))),
      WL1(WaveList::fromManifest(manifest, QStringLiteral("WL1"), std::move(services.sound))),
      m_random(std::move(services.random)),
      m_opener(services.opener),
      m_errors(services.errors),
      m_lists(services.lists ? std::move(services.lists) : directory::builtinLists),
      m_site(makerSite(manifest)) {
    installAccessibleFactory<panelAccessibleFactory>();
    setWindowTitle(kApplicationTitle);
    // The window's own icon shows nothing; the task bar keeps the application icon. Read from
    // the PNG twin, as the application icon is.
    setTitleIcon(
        QIcon(QPixmap::fromImage(readPicture(QStringLiteral(":/media/icons/window.png"), "PNG"))));
    createControls();
    // The banner period counts from the creation of the window.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kBannerPeriodMs);
    connect(Timer1, &QTimer::timeout, this, &Tf::Timer1Timer);
    Timer1->start();
    m_announcer = new Announcer(this);
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &QTimer::timeout, this, &Tf::announceAnswer);
    // Closes the window from the keyboard, also where no window manager offers a key for it.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
    FormCreate();
}

Tf::~Tf() = default;

void Tf::createControls() {
    QWidget* client = clientArea();
    Panel1 = new QFrame(client);
    Panel1->setGeometry(0, 0, kClientSize.width(), kClientSize.height());
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    QWidget* p = Panel1;

    // Frames first, so that every other control lies above them.
    Bevel2 = makeBevel(p, {8, 3, 468, 129});
    Bevel1 = makeBevel(p, {9, 136, 467, 126});
    Bevel3 = makeBevel(p, {480, 3, 146, 259});
    Bevel4 = makeBevel(p, {9, 265, 468, 63});

    const QFont form = tahomaFont(11);
    const QFont caption = tahomaFont(11, true);
    Label1 = makeLabel(p, {16, 33, 260, 16}, QStringLiteral("Введите номер мобильного телефона:"),
                       tahomaFont(13, true));

    edtPrefix = new QLineEdit(QStringLiteral("+7"), p);
    edtPrefix->setGeometry(21, 63, 38, 27);
    edtPrefix->setFont(tahomaFont(16, true));
    edtPrefix->setReadOnly(true);
    edtPrefix->setEnabled(false);
    edtPrefix->setFocusPolicy(Qt::NoFocus);
    edtPrefix->setAccessibleName(QStringLiteral("Код страны +7"));

    edtPhone = new NumberEdit(p);
    edtPhone->setGeometry(65, 63, 211, 27);
    edtPhone->setFont(tahomaFont(16, true));
    edtPhone->setMaxLength(20);
    edtPhone->setAccessibleName(QStringLiteral("Номер мобильного телефона"));
    edtPhone->installEventFilter(this);
    connect(edtPhone, &QLineEdit::textChanged, this, &Tf::edtPhoneChange);

    btnStart = new QPushButton(QStringLiteral("  Получить информацию"), p);
    btnStart->setGeometry(16, 105, 112, 25);
    btnStart->setFont(form);
    btnStart->setFocusPolicy(Qt::NoFocus);
    btnStart->hide();
    connect(btnStart, &QPushButton::clicked, this, &Tf::btnStartClick);

    LImage2 = new ListImage(p);
    LImage2->setGeometry(282, 3, 178, 127);
    LImage2->setPlacement(ListImage::Placement::Centered);
    LImage2->setImageList(&GL2);
    LImage2->hide();

    Label3 =
        makeLabel(p, {16, 142, 101, 13}, QStringLiteral("Номер телефона:"), caption, Skin::kNavy);
    lblPhone = makeLabel(p, {141, 142, 333, 13}, {}, caption);
    Label4 = makeLabel(p, {16, 161, 60, 13}, QStringLiteral("Оператор:"), caption, Skin::kNavy);
    lblOpsos = makeLabel(p, {141, 161, 333, 13}, {}, form);
    Label5 =
        makeLabel(p, {16, 180, 110, 13}, QStringLiteral("Дата регистрации:"), caption, Skin::kNavy);
    Label5->setProperty(kHintProperty, kDateHint);
    lblDate = makeLabel(p, {141, 180, 333, 13}, {}, form);
    lblDate->setWordWrap(true);
    lblDate->setProperty(kHintProperty, kDateHint);
    Label6 = makeLabel(p, {16, 199, 43, 13}, QStringLiteral("Регион:"), caption, Skin::kNavy);
    lblRegion = makeLabel(p, {141, 199, 333, 13}, {}, form);
    lblRegion->setWordWrap(true);
    // Each caption names its value for assistive technology; the captions hold no mnemonic, so
    // this changes nothing else.
    Label3->setBuddy(lblPhone);
    Label4->setBuddy(lblOpsos);
    Label5->setBuddy(lblDate);
    Label6->setBuddy(lblRegion);

    const QString toSite = QStringLiteral("Перейти на сайт");
    lblLink1 = new LinkLabel(*m_opener, p);
    lblLink1->setText(QStringLiteral("Официальный сайт Оператора"));
    sizeToText(lblLink1, 141, 218);
    lblLink1->setToolTip(toSite);
    lblLink1->setAccessibleName(lblLink1->text());
    lblLink1->hide();
    lblLink2 = new LinkLabel(*m_opener, p);
    lblLink2->setText(QStringLiteral("Отправить SMS с официального сайта Оператора"));
    sizeToText(lblLink2, 141, 239);
    lblLink2->setToolTip(toSite);
    lblLink2->setActiveColor(Skin::kBlue);
    lblLink2->setAccessibleName(lblLink2->text());
    lblLink2->hide();

    img1 = new QLabel(p);
    img1->setGeometry(482, 17, 140, 187);
    img1->setPixmap(transparentPicture(QStringLiteral(":/media/img1.bmp")));
    img2 = new QLabel(p);
    img2->setGeometry(482, 17, 140, 187);
    // The author's picture shows only with the credits; it is read when they first show.
    img2->setToolTip(QStringLiteral("Автор программы"));
    img2->setAccessibleName(img2->toolTip());
    img2->hide();

    lblVersion = makeLabel(p, {480, 215, 140, 44}, kVersionText, tahomaFont(12), kGrey);
    lblVersion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblVersion->setWordWrap(true);
    Label7 =
        makeLabel(p, {483, 276, 143, 52},
                  QStringLiteral("Новая версия программы\nдоступна на сайте:"), form, Skin::kNavy);
    Label7->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label7->setWordWrap(true);

    const QString& site = m_site;
    const QString host = QUrl(site).host();
    lblSite = new LinkLabel(*m_opener, p);
    lblSite->setText(host);
    sizeToText(lblSite, 515, 305);
    lblSite->setJump(site);
    lblSite->setToolTip(QStringLiteral("Новая версия программы на сайте ") + host);
    lblSite->setAccessibleName(lblSite->toolTip());

    LImage1 = new ListImage(p);
    LImage1->setGeometry(9, 266, 468, 60);
    LImage1->setImageList(&GL1);
    lblReklama = new LinkLabel(*m_opener, p);
    lblReklama->setGeometry(11, 268, 466, 61);
    lblReklama->setCursor(Qt::PointingHandCursor);

    const std::pair<QObject*, const char*> names[] = {
        {Panel1, "Panel1"},
        {Label1, "Label1"},
        {edtPrefix, "edtPrefix"},
        {edtPhone, "edtPhone"},
        {btnStart, "btnStart"},
        {LImage2, "LImage2"},
        {Label3, "Label3"},
        {lblPhone, "lblPhone"},
        {Label4, "Label4"},
        {lblOpsos, "lblOpsos"},
        {Label5, "Label5"},
        {lblDate, "lblDate"},
        {Label6, "Label6"},
        {lblRegion, "lblRegion"},
        {lblLink1, "lblLink1"},
        {lblLink2, "lblLink2"},
        {img1, "img1"},
        {img2, "img2"},
        {lblVersion, "lblVersion"},
        {Label7, "Label7"},
        {lblSite, "lblSite"},
        {LImage1, "LImage1"},
        {lblReklama, "lblReklama"},
        {Bevel1, "Bevel1"},
        {Bevel2, "Bevel2"},
        {Bevel3, "Bevel3"},
        {Bevel4, "Bevel4"},
    };
    for (const auto& [control, name] : names) {
        control->setObjectName(QLatin1String(name));
    }
    // The keyboard's way through the window, in the order the eye reads it; Tab skips the
    // links that are hidden.
    QWidget* const tabOrder[] = {edtPhone,   lblLink1,         lblLink2,     lblSite,
                                 lblReklama, minimiseButton(), closeButton()};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
    edtPhone->setFocus();
}

void Tf::FormCreate() {
    afterFirstPaint(this, [this] { loadDirectory(); });
    ClearInfo();
    // Setting the period again would restart a running timer.
    if (Timer1->interval() != kBannerPeriodMs) {
        Timer1->setInterval(kBannerPeriodMs);
    }
    BannerCount = GL1.count();
    m_random->randomize();
    ShowBanner();
}

void Tf::loadDirectory() {
    // SL1 holds both lists once loaded, even empty ones.
    if (SL1.count() > 0) {
        return;
    }
    SL1 = m_lists();
    Dir.LoadRanges(SL1);
    Dir.LoadLinks(SL1);
}

void Tf::edtPhoneChange() {
    const bool outermost = !m_pendingTexts;
    if (outermost) {
        m_pendingTexts.emplace();
    }
    ClearInfo();
    btnStart->click();
    if (outermost) {
        showPendingTexts();
    }
    m_settle->start(settleDelay());
}

void Tf::setValue(QLabel* label, const QString& text) {
    if (!m_pendingTexts) {
        label->setText(text);
        return;
    }
    const auto pending = std::find_if(m_pendingTexts->begin(), m_pendingTexts->end(),
                                      [label](const auto& entry) { return entry.first == label; });
    if (pending != m_pendingTexts->end()) {
        pending->second = text;
    } else {
        m_pendingTexts->emplace_back(label, text);
    }
}

void Tf::showPendingTexts() {
    if (!m_pendingTexts) {
        return;
    }
    const auto texts = std::move(*m_pendingTexts);
    m_pendingTexts.reset();
    for (const auto& [label, text] : texts) {
        label->setText(text);
    }
    // The logo is named after its operator only while it shows one.
    const QString logoName = LImage2->isVisibleTo(this) ? lblOpsos->text() : QString();
    if (LImage2->accessibleName() != logoName) {
        LImage2->setAccessibleName(logoName);
    }
}

// The number, operator and region, or the message, or the credits; an empty panel says nothing.
void Tf::announceAnswer() {
    QStringList parts;
    if (img2->isVisibleTo(this)) {
        parts = lblVersion->text().split(u'\n');
    } else {
        parts = QStringList{m_spokenPhone.isEmpty() ? lblPhone->text() : m_spokenPhone,
                            lblOpsos->text(), lblRegion->text()};
    }
    parts.removeAll(QString());
    m_announcer->announce(parts.join(QStringLiteral(", ")));
}

int Tf::settleDelay() const {
    if (lblPhone->text() != kInvalidNumber) {
        return kSettleMs;
    }
    int digits = 0;
    for (const QChar c : edtPhone->text()) {
        if (c >= u'0' && c <= u'9') {
            ++digits;
        } else if (c != u' ' && c != u'-' && c != u'+') {
            return kSettleMs;
        }
    }
    return digits < kNumberDigits ? kUnfinishedSettleMs : kSettleMs;
}

void Tf::edtPhoneKeyDown() {
    report(WL1.play(kKeyClickSound));
}

bool Tf::eventFilter(QObject* watched, QEvent* event) {
    // Before the edit sees the key, so a key that changes the text clicks first.
    if (watched == edtPhone && event->type() == QEvent::KeyPress) {
        edtPhoneKeyDown();
    }
    return SkinFrame::eventFilter(watched, event);
}

// Escape brings the keyboard back to the number, wherever Tab has taken it.
void Tf::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        edtPhone->setFocus(Qt::ShortcutFocusReason);
        event->accept();
        return;
    }
    SkinFrame::keyPressEvent(event);
}

void Tf::ClearInfo() {
    const bool outermost = !m_pendingTexts;
    if (outermost) {
        m_pendingTexts.emplace();
    }
    for (QLabel* value : {lblPhone, lblOpsos, lblRegion, lblDate}) {
        setValue(value, {});
    }
    lblLink1->hide();
    lblLink2->hide();
    setCaption(lblVersion, kVersionText);
    setHint(Label5, false);
    setHint(lblDate, false);
    LImage2->hide();
    if (outermost) {
        showPendingTexts();
    }
}

void Tf::setHint(QWidget* control, bool on) {
    control->setToolTip(on ? control->property(kHintProperty).toString() : QString());
}

void Tf::btnStartClick() {
    const bool outermost = !m_pendingTexts;
    if (outermost) {
        m_pendingTexts.emplace();
    }
    setHint(Label5, true);
    setHint(lblDate, true);
    img1->show();
    lblVersion->show();
    img2->hide();

    const QString text = edtPhone->text();
    loadDirectory();
    const directory::LookupResult result = Dir.LookupNumber(toCp1251(text));
    m_spokenPhone.clear();
    switch (result.Outcome) {
        case directory::Verdict::Credits:
            presentCredits();
            break;
        case directory::Verdict::NoNumber:
            ClearInfo();
            setValue(lblPhone, text.isEmpty() ? QString() : kInvalidNumber);
            break;
        case directory::Verdict::NotFound:
            ClearInfo();
            setValue(lblPhone, QStringLiteral("+7 ") + fromCp1251(result.Phone));
            setValue(lblOpsos, kUnknownOperator);
            m_spokenPhone = fromCp1251(Dir.groupedNumber(result.Phone));
            break;
        case directory::Verdict::Found:
            presentFound(result);
            break;
    }
    if (outermost) {
        showPendingTexts();
    }
}

// The verdict is shown in full before an error is reported, so that a refused sound or a bad
// logo number never leaves the panel half filled.
void Tf::presentFound(const directory::LookupResult& result) {
    // The first failure of the handler is the one shown.
    Status error;
    if (result.LinkFound) {
        lblLink1->setJump(fromCp1251(result.Link1));
        lblLink2->setJump(fromCp1251(result.Link2));
        if (result.LogoIndex.empty()) {
            LImage2->hide();
        } else {
            const QString logo = fromCp1251(result.LogoIndex);
            bool isNumber = false;
            const int number = logo.toInt(&isNumber);
            if (!isNumber) {
                error = Status::error(
                    QStringLiteral("'%1' is not a valid integer value").arg(logo).toStdString());
                LImage2->hide();
            } else if (number < 1 || number > GL2.count()) {
                LImage2->hide();
            } else {
                LImage2->setListIndex(number - 1);
                LImage2->show();
            }
        }
        lblLink1->setVisible(!result.Link1.empty());
        lblLink2->setVisible(!result.Link2.empty());
    }
    Status played = WL1.play(kFoundSound);
    if (error.ok()) {
        error = std::move(played);
    }
    setValue(lblPhone, fromCp1251(Dir.groupedNumber(result.Phone)));
    setValue(lblOpsos, fromCp1251(result.Opsos));
    setValue(lblRegion, fromCp1251(result.Region));
    setValue(lblDate, fromCp1251(result.RegDate));
    report(error);
}

void Tf::presentCredits() {
    if (img2->pixmap().isNull()) {
        img2->setPixmap(transparentPicture(QStringLiteral(":/media/img2.bmp")));
    }
    img1->hide();
    img2->show();
    setCaption(lblVersion, kCreditsText);
    report(WL1.play(kFoundSound));
}

// Errors go to the application's error box, over the panel as the handler has filled it; the
// window goes on.
void Tf::report(const Status& error) {
    if (!error && m_errors != nullptr) {
        showPendingTexts();
        m_errors->report(kApplicationTitle, QString::fromStdString(error.message()));
    }
}

void Tf::Timer1Timer() {
    ShowBanner();
}

void Tf::ShowBanner() {
    if (BannerCount <= 0) {
        return;
    }
    // With one banner there is nothing to rotate: it stays, with its link.
    if (BannerCount > 1) {
        do {
            BannerIndex = m_random->random(BannerCount);
        } while (BannerIndex == LImage1->ListIndex());
        LImage1->setListIndex(BannerIndex);
    }
    lblReklama->setJump(GL1.Description(LImage1->ListIndex()));
    nameBanner();
}

// What the banner shows and where its link goes, said as one link.
void Tf::nameBanner() {
    const QString words = GL1.altText(LImage1->ListIndex());
    const QString name = words.isEmpty() ? QStringLiteral("Баннер — открыть сайт")
                                         : QStringLiteral("Баннер: %1 — открыть сайт").arg(words);
    if (lblReklama->accessibleName() != name) {
        lblReklama->setAccessibleName(name);
    }
}
