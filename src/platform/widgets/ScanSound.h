#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

// The two sounds of the scan desk, made in memory: a short high chirp when a scan is taken and a
// low double buzz when it is refused, so the clerk can tell them apart without looking up.
enum class ScanTone { Accepted, Refused };

// A PCM layout an output may ask for, in our own terms so that callers need no multimedia headers:
// 8-bit unsigned, 16- or 32-bit signed, or float samples, native byte order, channels interleaved.
enum class ToneSample { UInt8, Int16, Int32, Float };
struct ToneFormat {
    int sampleRate = 22050;
    int channels = 1;
    ToneSample sample = ToneSample::Int16;
};

// The tone as PCM frames in `format`, every channel alike (empty for a rate below 8000 Hz or no
// channel).
QByteArray ScanToneSamples(ScanTone tone, const ToneFormat& format);

// Plays the tones on the default audio output, from a thread of its own. A desk without one (no
// sound card, no sound server, a test run) plays nothing and reports nothing: sound is a help,
// never a reason to stop a scan. play() returns at once; a tone still sounding is cut by the next.
class ScanSound : public QObject {
    Q_OBJECT
public:
    explicit ScanSound(QObject* parent = nullptr);
    ~ScanSound() override;

    // Finds the output and readies the tones, so that the first scan does not wait for it; false
    // on a silent desk. play() does it itself when it has not been done.
    bool open();
    void play(ScanTone tone);
    // Whether this machine has a default sound output now.
    static bool OutputPresent();
    // Whether the last tone went to an output: false before the first play and on a silent desk.
    bool lastPlayed() const { return lastPlayed_; }

private:
    struct Output;

    std::unique_ptr<Output> out_;
    bool looked_ = false;
    bool lastPlayed_ = false;
};
