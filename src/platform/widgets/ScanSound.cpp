#include "platform/widgets/ScanSound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// A stretch of sound: a frequency (0 is a pause) held for some milliseconds.
struct Segment {
    double hz;
    int ms;
};

// Accepted: one short bright chirp. Refused: two low, rough buzzes; long enough to be noticed
// over a sewing floor, short enough not to cover the next scan.
std::vector<Segment> segmentsOf(ScanTone tone)
{
    if (tone == ScanTone::Accepted)
        return {{1760, 80}};
    return {{330, 120}, {0, 60}, {330, 120}};
}

constexpr double kLevel = 0.5;        // of full scale
constexpr double kFadeMs = 5;         // fade in and out, so a tone starts and ends without a click

std::vector<float> monoSamples(ScanTone tone, int rate)
{
    std::vector<float> out;
    for (const Segment& s : segmentsOf(tone)) {
        const int n = int(std::lround(double(rate) * s.ms / 1000));
        const double fade = std::max(1.0, double(rate) * kFadeMs / 1000);
        for (int i = 0; i < n; ++i) {
            if (s.hz <= 0) {
                out.push_back(0);
                continue;
            }
            const double phase = 2 * std::numbers::pi * s.hz * i / rate;
            double v = std::sin(phase);
            // The refusal buzzes: a third harmonic makes the low tone rough, not mellow.
            if (tone == ScanTone::Refused)
                v += std::sin(3 * phase) / 3;
            const double envelope = std::min({1.0, i / fade, (n - 1 - i) / fade});
            out.push_back(float(v * kLevel * envelope));
        }
    }
    return out;
}

template <typename T>
void append(QByteArray& bytes, T value)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

// The output's layout in our terms; nullopt for one we do not fill.
std::optional<ToneFormat> toneFormatOf(const QAudioFormat& format)
{
    ToneFormat tone;
    tone.sampleRate = format.sampleRate();
    tone.channels = format.channelCount();
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        tone.sample = ToneSample::UInt8;
        return tone;
    case QAudioFormat::Int16:
        tone.sample = ToneSample::Int16;
        return tone;
    case QAudioFormat::Int32:
        tone.sample = ToneSample::Int32;
        return tone;
    case QAudioFormat::Float:
        tone.sample = ToneSample::Float;
        return tone;
    default:
        return std::nullopt;
    }
}

} // namespace

QByteArray ScanToneSamples(ScanTone tone, const ToneFormat& format)
{
    if (format.sampleRate < 8000 || format.channels < 1)
        return {};
    const std::vector<float> mono = monoSamples(tone, format.sampleRate);
    QByteArray bytes;
    for (const float v : mono) {
        for (int c = 0; c < format.channels; ++c) {
            switch (format.sample) {
            case ToneSample::UInt8:
                append(bytes, quint8(std::lround(128 + v * 127)));
                break;
            case ToneSample::Int16:
                append(bytes, qint16(std::lround(v * 32767)));
                break;
            case ToneSample::Int32:
                append(bytes, qint32(std::llround(double(v) * 2147483647.0)));
                break;
            case ToneSample::Float:
                append(bytes, v);
                break;
            }
        }
    }
    return bytes;
}

// The sink lives on a thread of its own: starting a stream waits for the sound server, feeding
// it runs on timers, and destroying it runs an event loop; none of that may hold up the next scan
// or reach the form's widgets. The form's thread only posts which tone to play.
struct ScanSound::Output {
    QThread thread;
    QObject* home = nullptr;        // lives on `thread`; the sink and its buffer are its children
    QAudioSink* sink = nullptr;     // touched on `thread` only
    QBuffer* buffer = nullptr;
    QAudioDevice device;
    QAudioFormat format;
    QByteArray accepted;
    QByteArray refused;

    ~Output()
    {
        thread.quit();
        thread.wait();
    }
};

ScanSound::ScanSound(QObject* parent) : QObject(parent) {}

ScanSound::~ScanSound() = default;

bool ScanSound::OutputPresent() { return !QMediaDevices::defaultAudioOutput().isNull(); }

bool ScanSound::open()
{
    if (looked_)
        return bool(out_);
    looked_ = true;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    const std::optional<ToneFormat> tone = toneFormatOf(format);
    if (!tone)
        return false;
    auto out = std::make_unique<Output>();
    out->device = device;
    out->format = format;
    out->accepted = ScanToneSamples(ScanTone::Accepted, *tone);
    out->refused = ScanToneSamples(ScanTone::Refused, *tone);
    if (out->accepted.isEmpty() || out->refused.isEmpty())
        return false;
    out->thread.setObjectName(QStringLiteral("scan sound"));
    out->home = new QObject;
    out->home->moveToThread(&out->thread);
    // The home and all it holds go when the thread ends, on that thread.
    connect(&out->thread, &QThread::finished, out->home, &QObject::deleteLater);
    out->thread.start();
    Output* o = out.get();
    QMetaObject::invokeMethod(o->home, [o] {
        o->sink = new QAudioSink(o->device, o->format, o->home);
        o->buffer = new QBuffer(o->home);
    }, Qt::QueuedConnection);
    out_ = std::move(out);
    return true;
}

void ScanSound::play(ScanTone tone)
{
    lastPlayed_ = false;
    if (!open())
        return;
    Output* o = out_.get();
    QMetaObject::invokeMethod(o->home, [o, tone] {
        o->sink->stop();
        o->buffer->close();
        o->buffer->setData(tone == ScanTone::Accepted ? o->accepted : o->refused);
        o->buffer->open(QIODevice::ReadOnly);
        o->sink->start(o->buffer);
    }, Qt::QueuedConnection);
    lastPlayed_ = true;
}
