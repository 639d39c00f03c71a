// Loads the sound-file shim at run time, as its client does, and reads a WAV
// file through the three functions it hands out. The test itself does not
// link libsndfile: the shim must bring it.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

typedef void (*generic_function)(void);
typedef generic_function (*getter)(void);

const int kChannels = 2, kFrames = 300, kRate = 22050;

// The sample the test writes for a frame and channel: every 16-bit value
// maps exactly to a float in [-1, 1).
int16_t sample_at(int frame, int channel)
{
    return int16_t((frame * 211 + channel * 9973) % 65536 - 32768);
}

void put16(std::string &s, unsigned v)
{
    s.push_back(char(v & 255));
    s.push_back(char((v >> 8) & 255));
}

void put32(std::string &s, unsigned v)
{
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}

// A 16-bit PCM WAV file, byte by byte.
std::string wav_bytes()
{
    unsigned data_size = kFrames * kChannels * 2;
    std::string s = "RIFF";
    put32(s, 36 + data_size);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);  // PCM
    put16(s, kChannels);
    put32(s, kRate);
    put32(s, kRate * kChannels * 2);
    put16(s, kChannels * 2);
    put16(s, 16);
    s += "data";
    put32(s, data_size);
    for (int f = 0; f < kFrames; f++)
        for (int c = 0; c < kChannels; c++)
            put16(s, uint16_t(sample_at(f, c)));
    return s;
}

TEST(SndfileShim, ReadsAWavFileThroughTheReturnedFunctions)
{
    void *shim = dlopen(SHIM_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(shim, nullptr) << dlerror();

    const char *names[] = {"tabulo_sf_open", "tabulo_sf_close", "tabulo_sf_readf_float"};
    const char *targets[] = {"sf_open", "sf_close", "sf_readf_float"};
    generic_function functions[3];
    // the shim loaded libsndfile as its needed library
    void *sndfile = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(sndfile, nullptr);
    for (int i = 0; i < 3; i++)
    {
        getter get = reinterpret_cast<getter>(dlsym(shim, names[i]));
        ASSERT_NE(get, nullptr) << names[i];
        functions[i] = get();
        EXPECT_EQ(reinterpret_cast<void *>(functions[i]), dlsym(sndfile, targets[i]))
            << names[i];
        EXPECT_EQ(get(), functions[i]);
    }
    auto open_file = reinterpret_cast<SNDFILE *(*)(const char *, int, SF_INFO *)>(functions[0]);
    auto close_file = reinterpret_cast<int (*)(SNDFILE *)>(functions[1]);
    auto read_frames =
        reinterpret_cast<sf_count_t (*)(SNDFILE *, float *, sf_count_t)>(functions[2]);

    char path[] = "/tmp/orvex-shim-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string bytes = wav_bytes();
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);

    SF_INFO info = {};
    SNDFILE *file = open_file(path, SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.frames, kFrames);
    EXPECT_EQ(info.channels, kChannels);
    EXPECT_EQ(info.samplerate, kRate);

    // in uneven chunks, to the end and past it
    std::vector<float> got;
    std::vector<float> chunk(128 * kChannels);
    sf_count_t n;
    while ((n = read_frames(file, chunk.data(), 128)) > 0)
        got.insert(got.end(), chunk.begin(), chunk.begin() + n * kChannels);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(close_file(file), 0);
    unlink(path);

    ASSERT_EQ(got.size(), size_t(kFrames * kChannels));
    for (int f = 0; f < kFrames; f++)
        for (int c = 0; c < kChannels; c++)
            ASSERT_EQ(got[size_t(f * kChannels + c)], float(sample_at(f, c) / 32768.0))
                << "frame " << f << " channel " << c;

    // a missing file is libsndfile's own refusal, not a crash in the shim
    SF_INFO none = {};
    EXPECT_EQ(open_file("/nonexistent/orvex.wav", SFM_READ, &none), nullptr);

    dlclose(sndfile);
    dlclose(shim);
}

}  // namespace
