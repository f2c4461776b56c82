/*
 * Runs and trains a feed-forward network and converts it to and from a byte blob. AddLayer builds
 * the layers in order, Randomise or FromBlob fills their weights, and Run leaves each layer's
 * outputs in the layer itself. Train reads those stored outputs, so it must follow a Run on the
 * same sample. ToBlob and FromBlob share the little-endian helpers, which shift byte by byte and
 * so do not depend on the machine's byte order.
 */
#include "app/gestures/NeuralNetwork.h"

#include "app/gestures/GestureStroke.h"

#include <chrono>
#include <cstring>

namespace {

constexpr char kTag[] = "NeuralNetwork"; // 13 characters and the NUL: 14 bytes
// 14 bytes of tag, then the version at 14 and the layer count at 18, four bytes each.
constexpr std::size_t kHeaderSize = 22;

void PutInt32(std::vector<uint8_t>& out, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void PutDouble(std::vector<uint8_t>& out, double v)
{
    uint64_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

int32_t GetInt32(const uint8_t* p)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(p[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

double GetDouble(const uint8_t* p)
{
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= static_cast<uint64_t>(p[i]) << (8 * i);
    double v = 0;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

} // namespace

NeuralNetwork::NeuralNetwork()
    : m_random(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()))
{
}

void NeuralNetwork::AddLayer(std::size_t count)
{
    if (count == 0)
        return;
    Layer layer;
    layer.name = L"Layer" + std::to_wstring(m_layers.size());
    layer.count = count;
    if (m_layers.empty()) {
        m_inputCount = count;
    } else {
        // One more than the previous layer's neurons, for the bias: after a layer of 32 each
        // neuron has 33 weights, those of neuron j start at 33 * j, and the bias weight is at
        // offset 32 from there.
        layer.inputs = m_layers.back().count + 1;
        layer.weights.assign(count * layer.inputs, 0.0);
    }
    layer.outputs.assign(count, 0.0);
    m_layers.push_back(std::move(layer));
    m_outputCount = count;
}

void NeuralNetwork::Clear()
{
    m_layers.clear();
    m_inputCount = 0;
    m_outputCount = 0;
}

void NeuralNetwork::Seed(uint32_t seed)
{
    m_random.seed(seed);
}

void NeuralNetwork::Randomise()
{
    std::uniform_real_distribution<double> uniform(-0.5, 0.5);
    // The draws follow the stored weight order; another order would turn the same seed into a
    // different network.
    for (std::size_t l = 1; l < m_layers.size(); ++l)
        for (double& w : m_layers[l].weights)
            w = uniform(m_random);
}

void NeuralNetwork::Run(const double* inputs, std::size_t inputCount, double* outputs, std::size_t outputCount)
{
    if (m_layers.size() < 2)
        return;
    Layer& first = m_layers.front();
    // Surplus inputs are ignored; with too few, the remaining outputs of the input layer keep
    // their earlier values.
    for (std::size_t i = 0; i < first.count && i < inputCount; ++i)
        first.outputs[i] = inputs[i];
    for (std::size_t l = 1; l < m_layers.size(); ++l) {
        const std::vector<double>& in = m_layers[l - 1].outputs;
        Layer& layer = m_layers[l];
        const std::size_t n = in.size();
        const double* w = layer.weights.data();
        for (std::size_t j = 0; j < layer.count; ++j, w += layer.inputs) {
            double sum = 0;
            for (std::size_t k = 0; k < n; ++k)
                sum += w[k] * in[k];
            sum += w[n]; // the bias input is 1.0
            layer.outputs[j] = Sigmoid(sum);
        }
    }
    const Layer& last = m_layers.back();
    for (std::size_t i = 0; i < last.count && i < outputCount; ++i)
        outputs[i] = last.outputs[i];
}

void NeuralNetwork::Train(const double* targets, std::size_t targetCount, double rate)
{
    if (m_layers.size() < 2)
        return;
    const Layer& last = m_layers.back();
    m_errors.assign(last.count, 0.0);
    // Outputs without a target keep error 0, so they contribute nothing to the update.
    for (std::size_t i = 0; i < last.count && i < targetCount; ++i)
        m_errors[i] = targets[i] - last.outputs[i];

    for (std::size_t l = m_layers.size() - 1; l >= 1; --l) {
        Layer& layer = m_layers[l];
        const std::vector<double>& in = m_layers[l - 1].outputs;
        const std::size_t n = in.size();
        // Deltas in place of the errors.
        for (std::size_t j = 0; j < layer.count; ++j) {
            const double o = layer.outputs[j];
            // (1 - o) * o is the slope of the sigmoid at output o. With o = 0.8 and target 1 the
            // error 0.2 becomes 0.2 * 0.8 * 0.2 = 0.032.
            m_errors[j] = (1.0 - o) * o * m_errors[j];
        }
        // The previous layer's errors from the weights before this update.
        m_prevErrors.assign(n, 0.0);
        // The input layer has no weights to correct, so no errors are worked out for it.
        if (l > 1) {
            const double* w = layer.weights.data();
            for (std::size_t j = 0; j < layer.count; ++j, w += layer.inputs)
                for (std::size_t k = 0; k < n; ++k)
                    m_prevErrors[k] += w[k] * m_errors[j];
        }
        double* w = layer.weights.data();
        for (std::size_t j = 0; j < layer.count; ++j, w += layer.inputs) {
            const double step = rate * m_errors[j];
            for (std::size_t k = 0; k < n; ++k)
                w[k] += step * in[k];
            w[n] += step;
        }
        // Hands the errors of layer l - 1 to the next round, sized to its neurons.
        m_errors.swap(m_prevErrors);
    }
}

bool NeuralNetwork::ToBlob(std::vector<uint8_t>& blob) const
{
    blob.clear();
    blob.reserve(kHeaderSize + 4 * m_layers.size());
    for (char c : kTag)
        blob.push_back(static_cast<uint8_t>(c));
    PutInt32(blob, kBlobVersion);
    PutInt32(blob, static_cast<int32_t>(m_layers.size()));
    for (const Layer& layer : m_layers)
        PutInt32(blob, static_cast<int32_t>(layer.count));
    for (std::size_t l = 1; l < m_layers.size(); ++l)
        for (double w : m_layers[l].weights)
            PutDouble(blob, w);
    return true;
}

bool NeuralNetwork::FromBlob(const std::vector<uint8_t>& blob)
{
    Clear();
    // The size test comes first so that the tag and both integers can be read.
    if (blob.size() < kHeaderSize || std::memcmp(blob.data(), kTag, sizeof kTag) != 0 ||
        GetInt32(blob.data() + 14) != kBlobVersion)
        return false;
    const int32_t layerCount = GetInt32(blob.data() + 18);
    if (layerCount == 0)
        return true;
    if (layerCount < 0 || static_cast<uint64_t>(layerCount) > (blob.size() - kHeaderSize) / 4)
        return false;

    // The weights the counts promise must be in the blob before any layer is built.
    const std::size_t weightsAt = kHeaderSize + 4 * static_cast<std::size_t>(layerCount);
    const uint64_t room = (blob.size() - weightsAt) / 8;
    std::vector<std::size_t> counts;
    uint64_t weightCount = 0;
    for (int32_t i = 0; i < layerCount; ++i) {
        const int32_t count = GetInt32(blob.data() + kHeaderSize + 4 * static_cast<std::size_t>(i));
        // A layer is never larger than the blob: its outputs stay bounded too.
        if (count < 0 || static_cast<uint64_t>(count) > blob.size())
            return false;
        // AddLayer skips zero counts too; leaving them out here keeps the weight sum in step with
        // the layers built.
        if (count == 0)
            continue;
        if (!counts.empty()) {
            // Layers 32, 4, 2 need 4 * 33 + 2 * 5 = 142 weights. Counts fit 31 bits and the sum is
            // checked after each layer, so it cannot overflow 64 bits.
            weightCount += static_cast<uint64_t>(count) * (counts.back() + 1);
            if (weightCount > room)
                return false;
        }
        counts.push_back(static_cast<std::size_t>(count));
    }
    for (std::size_t count : counts)
        AddLayer(count);
    const uint8_t* p = blob.data() + weightsAt;
    for (std::size_t l = 1; l < m_layers.size(); ++l)
        for (double& w : m_layers[l].weights) {
            w = GetDouble(p);
            p += 8;
        }
    return true;
}
