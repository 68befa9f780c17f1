#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// A microphone of the test's own on the real audio server: a pipe source loaded for the test
// and unloaded afterwards. Samples written into it come back bit-exact (16 kHz mono s16le).
class PipeMicrophone {
  public:
    // Loads the source "vesk_test_<tag>_<pid>"; isLoaded() tells whether that worked.
    PipeMicrophone(const QString& folder, const QString& tag);
    ~PipeMicrophone();

    bool isLoaded() const { return !module_.isEmpty(); }
    QString sourceName() const { return name_; }
    // Writes all samples without ever blocking on the pipe; false when they could not all be
    // written within a few seconds.
    bool write(const std::vector<std::int16_t>& samples);
    // Removes the source from the server, as unplugging a microphone does.
    bool unload();

  private:
    QString name_;
    QString fifo_;
    QString module_;
};

// Runs pactl with `arguments`; returns its standard output, or nothing with `ok` false.
QString pactl(const QStringList& arguments, bool* ok = nullptr);

// A few words of synthesized speech as 16-bit samples.
std::vector<std::int16_t> speechSamples(const QString& text);
