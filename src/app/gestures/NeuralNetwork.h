#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// A small feed-forward network of sigmoid neurons, fully connected layer to
// layer, trained by back-propagation one sample at a time. Each layer after
// the first takes every output of the previous layer plus a constant 1.0
// (the bias); each of its neurons has one weight per input, the bias weight
// last.
//
// Network blob (little-endian): "NeuralNetwork" and a NUL byte, int32 version
// 1, int32 layer count L, L int32 neuron counts first layer first, then the
// weights as doubles layer by layer, neuron by neuron, in weight order (the
// input layer has none).
class NeuralNetwork {
public:
    struct Layer {
        std::wstring name;            // "Layer%i" with the layer's index
        std::size_t count = 0;        // neurons
        std::size_t inputs = 0;       // previous layer's neurons + 1 (bias); 0 for the input layer
        std::vector<double> weights;  // count × inputs, neuron by neuron
        std::vector<double> outputs;  // count
    };

    static constexpr int32_t kBlobVersion = 1;

    // Weights are drawn from a generator of the network's own, seeded from
    // the time until Seed fixes it.
    NeuralNetwork();

    // Nothing for 0; otherwise appends a layer of count neurons, connected
    // to the current last layer with zero weights.
    void AddLayer(std::size_t count);
    void Clear();
    void Seed(uint32_t seed);
    // Every weight of every layer after the input layer uniformly in [-0.5, 0.5].
    void Randomise();

    // Forward pass; nothing with fewer than two layers.
    void Run(const double* inputs, std::size_t inputCount, double* outputs, std::size_t outputCount);
    // One back-propagation step toward the targets from the last Run.
    void Train(const double* targets, std::size_t targetCount, double rate);

    bool ToBlob(std::vector<uint8_t>& blob) const;
    // Replaces the network; false (and an empty network) for a blob that is
    // not a network blob or cannot hold the weights its layer counts promise.
    bool FromBlob(const std::vector<uint8_t>& blob);

    std::size_t GetInputCount() const { return m_inputCount; }
    std::size_t GetOutputCount() const { return m_outputCount; }
    const std::vector<Layer>& GetLayers() const { return m_layers; }

private:
    std::vector<Layer> m_layers;
    std::size_t m_inputCount = 0;
    std::size_t m_outputCount = 0;
    std::mt19937 m_random;
    std::vector<double> m_errors;     // scratch of Train: errors of the current layer
    std::vector<double> m_prevErrors; // and of the one before it
};
