#pragma once

#include "app/gestures/GestureStroke.h"
#include "app/gestures/NeuralNetwork.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One gesture: the menu command it triggers and its samples, each an angle
// vector under a key.
struct GestureEntry {
    std::wstring name;                  // only stored and loaded
    int32_t command = 0;
    std::map<int32_t, AngleVector> samples;
    int32_t nextKey = 0;                // the key the next added sample gets
    double score = 0;                   // the network's output at the last recognition
};

// The gestures with the network trained on them. Position i in the gesture
// list is output i of the network.
//
// Gesture-set blob (settings value "GesturesV2" and "*.kvg" files), little-
// endian: int32 version 1, int32 gesture count, then per gesture its name
// (archive string, UTF-16 form), int32 command, int32 nextKey, double score,
// int32 sample count and per sample, in key order, int32 key, int32 value
// count and the values as doubles; after the last gesture the network blob as
// an archive string of bytes. An archive string is an optional UTF-16 marker
// (FF FE FF), a length (one byte up to 254; else FF and 16 bits up to 0xFFFD;
// else FF FF FF and 32 bits up to 0xFFFFFFFE; else FF FF FF FF FF FF FF and 64
// bits) and the UTF-16LE code units or the bytes.
class GestureSet {
public:
    // Results of Recognise below 0.
    static constexpr int32_t kNoGestures = -1;
    static constexpr int32_t kNotTrained = -2;
    static constexpr int32_t kInvalidInput = -3;
    static constexpr int32_t kNotRecognised = -4;

    static constexpr int32_t kBlobVersion = 1;
    // Blobs beyond this size are not read.
    static constexpr std::size_t kMaxBlobSize = 16u << 20;

    explicit GestureSet(std::size_t angleCount = 16);
    GestureSet(const GestureSet& other);
    GestureSet& operator=(const GestureSet& other);

    std::size_t GetAngleCount() const { return m_angleCount; }
    // Fixes the generator of the network's initial weights (tests, the
    // built-in set's maker and the benchmark); otherwise it starts from the time.
    void Seed(uint32_t seed) { m_network.Seed(seed); }

    // Adds a copy of the vector to the command's gesture (a new one at the
    // end when the command has none) under the gesture's next free key and
    // returns that key; -1, and nothing changed, when the vector's length is
    // not the angle count. The network is not touched.
    int32_t AddSample(int32_t command, const AngleVector& angles);
    // Removes a sample; the gesture goes with its last sample. False when
    // there is no such sample.
    bool RemoveSample(int32_t command, int32_t key);
    void RemoveAll();

    std::size_t GetCount() const { return m_gestures.size(); }
    const GestureEntry& GetAt(std::size_t index) const { return *m_gestures[index]; }
    GestureEntry* Find(int32_t command);
    const GestureEntry* Find(int32_t command) const;
    const AngleVector* GetSample(int32_t command, int32_t key) const;

    // Input 2i = sin, 2i + 1 = cos of angle i; inputs must hold 2 × size values.
    static void EncodeInputs(const AngleVector& angles, double* inputs);
    // A command id, or kNoGestures, kNotTrained, kInvalidInput or
    // kNotRecognised. Sets every gesture's score.
    int32_t Recognise(const AngleVector& angles);
    // Rebuilds the network (2n, 2n and one output per gesture) and trains it
    // on every sample for the epochs, the rate rising linearly from 0.0005
    // toward 0.9. Nothing without gestures.
    void Train(int epochs);

    const NeuralNetwork& GetNetwork() const { return m_network; }

    bool Save(std::vector<uint8_t>& blob) const;
    // Replaces the whole set; false, and an empty set, for a blob that is not
    // a whole gesture set of this angle count.
    bool Load(const std::vector<uint8_t>& blob);

private:
    bool Read(const std::vector<uint8_t>& blob);

    std::size_t m_angleCount;
    std::vector<std::unique_ptr<GestureEntry>> m_gestures;
    NeuralNetwork m_network;
};

// The built-in gesture set (16 gestures bound to menu commands, trained).
void LoadDefaultGestureBlob(std::vector<uint8_t>& blob);
