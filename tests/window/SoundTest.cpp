/*
 * Checks sound playback at three levels: reading a WAVE image, playing a list's entries by
 * position, and loading the audio module with the error texts that reach the program. Small
 * helpers build RIFF files byte by byte, so each row knows exactly what is in its data. The list
 * tests fill a SoundLog, give a WaveList an output that refers to it, play positions and read the
 * log afterwards. The log is declared before the list in each of them, so it outlives the output
 * writing to it.
 */
#include <memory>
#include <optional>
#include <vector>

#include <QtTest>

#include "AudioModuleOutput.h"
#include "OsError.h"
#include "WaveImage.h"
#include "WaveList.h"

namespace {

struct SoundLog {
    bool hasDevice = true;
    // Left at its default this counts as success, since play() tests it with !; a test that
    // assigns an error makes the output refuse.
    Status refusal;
    std::vector<QByteArray> started;
    std::vector<QByteArray> cutOff;
    QByteArray playing;
};

// Keeps what it would have played, and what a new sound cut off.
class RecordingOutput : public SoundOutput {
  public:
    explicit RecordingOutput(SoundLog& log) : m_log(log) {}

    bool hasDevice() override { return m_log.hasDevice; }
    Status play(const QByteArray& wav) override {
        // The refusal comes before the bookkeeping, so a refused sound leaves started, cutOff and
        // playing as they were.
        if (!m_log.refusal) {
            return m_log.refusal;
        }
        // No sound ends by itself here. Until stop() clears it, the previous sound counts as still
        // playing and the next one cuts it off.
        if (!m_log.playing.isEmpty()) {
            m_log.cutOff.push_back(m_log.playing);
        }
        m_log.playing = wav;
        m_log.started.push_back(wav);
        return {};
    }
    void stop() override { m_log.playing.clear(); }

  private:
    SoundLog& m_log;
};

// Low byte first, as RIFF stores numbers: 22050 is 0x5622 and becomes 0x22, 0x56. Bits above the
// lowest sixteen are dropped.
QByteArray le16(int value) {
    QByteArray bytes(2, '\0');
    bytes[0] = char(value & 0xff);
    bytes[1] = char((value >> 8) & 0xff);
    return bytes;
}

QByteArray le32(quint32 value) {
    return le16(int(value & 0xffff)) + le16(int(value >> 16));
}

QByteArray chunk(const QByteArray& id, const QByteArray& body) {
    // The size field leaves out the padding byte added below: a body of three bytes is written
    // with size 3 but takes 8 + 3 + 1 = 12 bytes.
    QByteArray chunk = id + le32(quint32(body.size())) + body;
    if (body.size() % 2 != 0) {
        chunk += '\0';
    }
    return chunk;
}

QByteArray formatChunk(int tag, int channels, int rate, int bits) {
    // Mono 16-bit gives 1 * 16 / 8 = 2 bytes, and at 22050 a byte rate of 44100. The division is
    // whole, so the 4-bit row gets 0 for both.
    const int blockAlign = channels * bits / 8;
    return chunk("fmt ", le16(tag) + le16(channels) + le32(quint32(rate)) +
                             le32(quint32(rate * blockAlign)) + le16(blockAlign) + le16(bits));
}

QByteArray riff(const QByteArray& chunks) {
    // The size counts "WAVE" and the chunks but not the eight bytes before them. For kClick that
    // is 4 + 24 + 14 = 42, in a file of 50 bytes.
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// The two images below are built from these bytes during static initialisation, which runs in the
// order written, so this constant must stay first.
const QByteArray kSamples("\x01\x02\x03\x04\x05\x06", 6);
const QByteArray kClick = riff(formatChunk(1, 1, 22050, 16) + chunk("data", kSamples));
const QByteArray kFound = riff(formatChunk(1, 1, 22050, 16) + chunk("data", kSamples + kSamples));

// Position and Ident differ in each item, so a lookup by the wrong one picks other bytes or none.
std::vector<WaveList::Item> items() {
    return {{kClick, 1}, {QByteArray(), 2}, {kFound, 0}};
}

}  // namespace

class SoundTest : public QObject {
    Q_OBJECT

  private slots:
    void parsesWaveImage_data();
    void parsesWaveImage();
    void silentWhereNothingCanPlay_data();
    void silentWhereNothingCanPlay();
    void playsTheExactBytesByPosition();
    void newSoundCutsOffTheOneStillPlaying();
    void refusalIsAnOsError();
    void osErrorText_data();
    void osErrorText();
    void audioModuleRefusesWhatIsNotPcmWave();
    void missingAudioModuleIsSilence();
};

void SoundTest::parsesWaveImage_data() {
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("samples");

    const QByteArray odd("\x07\x08\x09", 3);
    QTest::newRow("mono 16-bit") << kClick << true << 1 << 22050 << 16 << kSamples;
    QTest::newRow("stereo 8-bit") << riff(formatChunk(1, 2, 11025, 8) + chunk("data", kSamples))
                                  << true << 2 << 11025 << 8 << kSamples;
    // The three-byte LIST body is followed by a padding byte. A parser that steps over three bytes
    // only would look for the data chunk one byte too early.
    QTest::newRow("odd chunk padded before data")
        << riff(formatChunk(1, 1, 22050, 16) + chunk("LIST", odd) + chunk("data", kSamples)) << true
        << 1 << 22050 << 16 << kSamples;
    QTest::newRow("not riff") << QByteArray("RIFX") + kClick.mid(4) << false << 0 << 0 << 0
                              << QByteArray();
    QTest::newRow("compressed") << riff(formatChunk(2, 1, 22050, 4) + chunk("data", kSamples))
                                << false << 0 << 0 << 0 << QByteArray();
    QTest::newRow("data before format")
        << riff(chunk("data", kSamples) + formatChunk(1, 1, 22050, 16)) << false << 0 << 0 << 0
        << QByteArray();
    QTest::newRow("no data chunk")
        << riff(formatChunk(1, 1, 22050, 16)) << false << 0 << 0 << 0 << QByteArray();
    // The data chunk still claims six bytes while five are left.
    QTest::newRow("data longer than file")
        << kClick.left(kClick.size() - 1) << false << 0 << 0 << 0 << QByteArray();
    QTest::newRow("empty") << QByteArray() << false << 0 << 0 << 0 << QByteArray();
}

void SoundTest::parsesWaveImage() {
    QFETCH(QByteArray, wav);
    QFETCH(bool, valid);
    const std::optional<WaveImage> image = WaveImage::parse(wav);
    QCOMPARE(image.has_value(), valid);
    // A refused image has no fields, so the zeros in its row are not compared.
    if (!image) {
        return;
    }
    QTEST(image->channels, "channels");
    QTEST(image->sampleRate, "rate");
    QTEST(image->bitsPerSample, "bits");
    QTEST(image->samples, "samples");
}

void SoundTest::silentWhereNothingCanPlay_data() {
    QTest::addColumn<bool>("hasDevice");
    QTest::addColumn<int>("position");

    QTest::newRow("sound without data") << true << 1;
    QTest::newRow("position past the end") << true << 3;
    QTest::newRow("negative position") << true << -1;
    QTest::newRow("no output device") << false << 0;
}

void SoundTest::silentWhereNothingCanPlay() {
    QFETCH(bool, hasDevice);
    QFETCH(int, position);
    SoundLog log;
    log.hasDevice = hasDevice;
    // Were it asked to play, this output would refuse.
    log.refusal = osError(1, "should not be asked");
    WaveList waves(std::make_unique<RecordingOutput>(log), items());

    // An output that was asked would return the refusal, so success shows that the list held back
    // by itself.
    QVERIFY(waves.play(position));
    QVERIFY(log.started.empty());
}

void SoundTest::playsTheExactBytesByPosition() {
    SoundLog log;
    WaveList waves(std::make_unique<RecordingOutput>(log), items());
    QCOMPARE(waves.count(), 3);
    QCOMPARE(waves.Ident(0), 1);
    QCOMPARE(waves.Ident(2), 0);

    // Position 2 is reached by place, not by the Ident 2 of position 1.
    swallow(waves.play(2));
    QCOMPARE(log.started.size(), 1u);
    QCOMPARE(log.started[0], kFound);
}

void SoundTest::newSoundCutsOffTheOneStillPlaying() {
    SoundLog log;
    WaveList waves(std::make_unique<RecordingOutput>(log), items());

    swallow(waves.play(0));
    swallow(waves.play(2));
    QCOMPARE(log.cutOff.size(), 1u);
    QCOMPARE(log.cutOff[0], kClick);
    QCOMPARE(log.playing, kFound);
}

void SoundTest::refusalIsAnOsError() {
    SoundLog log;
    log.refusal = osError(2, "The system cannot find the file specified.");
    WaveList waves(std::make_unique<RecordingOutput>(log), items());

    const Status played = waves.play(0);
    QVERIFY(!played);
    QCOMPARE(QString::fromStdString(played.message()),
             u"System Error.  Code: 2.\r\nThe system cannot find the file specified."_qs);
}

void SoundTest::osErrorText_data() {
    QTest::addColumn<std::optional<int>>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");

    QTest::newRow("no code") << std::optional<int>() << QString()
                             << u"A call to an OS function failed."_qs;
    // The full stop is added only where it is missing, so this row and the next expect the same
    // text.
    QTest::newRow("message without full stop")
        << std::optional<int>(5) << u"Access is denied"_qs
        << u"System Error.  Code: 5.\r\nAccess is denied."_qs;
    QTest::newRow("message with full stop") << std::optional<int>(5) << u"Access is denied."_qs
                                            << u"System Error.  Code: 5.\r\nAccess is denied."_qs;
    // The message must come out unchanged. Filled in with QString::arg before the code, its own %1
    // would be replaced by the code.
    QTest::newRow("message holding a placeholder")
        << std::optional<int>(1) << u"Bad %1 value"_qs
        << u"System Error.  Code: 1.\r\nBad %1 value."_qs;
}

void SoundTest::osErrorText() {
    QFETCH(std::optional<int>, code);
    QFETCH(QString, message);
    QFETCH(QString, text);
    // The leading :: picks the free function; the plain name would mean this test's own method.
    QCOMPARE(::osErrorText(code, message), text);
    const Status error = osError(code, message);
    QVERIFY(!error);
    QCOMPARE(QString::fromStdString(error.message()), text);
}

void SoundTest::audioModuleRefusesWhatIsNotPcmWave() {
    // Refused before any device is opened, so this runs on machines without sound. The module
    // must lie where the program looks for it, and its error must reach the program.
    AudioModuleOutput output;
    QVERIFY(output.load());
    const Status played = output.play("not a wave");
    QCOMPARE(QString::fromStdString(played.message()), u"A call to an OS function failed."_qs);
}

void SoundTest::missingAudioModuleIsSilence() {
    AudioModuleOutput output(QCoreApplication::applicationDirPath() + "/no-such-module.so");
    QVERIFY(!output.hasDevice());
    // Without its module, play() still succeeds, so the program stays silent without an error.
    // Only load() gives the reason, and its message names the file.
    QVERIFY(output.play("not a wave"));
    output.stop();
    const Status loaded = output.load();
    QVERIFY(!loaded);
    QVERIFY(QString::fromStdString(loaded.message()).contains(u"no-such-module"));
}

QTEST_GUILESS_MAIN(SoundTest)
#include "SoundTest.moc"
