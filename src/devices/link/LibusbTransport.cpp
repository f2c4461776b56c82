/*
 * Implements UsbTransport with libusb: it finds a device by vendor id, claims its interface 0 and
 * moves bytes over three endpoints. Open builds the state in steps (context, endpoints, handle,
 * claim), and Close undoes whatever part of it exists, so failed opens use it too. FindEndpoints
 * supplies the addresses that Transfer and Write use later. Reads report a timeout as a byte
 * count, while Write carries on after one as long as bytes keep going out.
 */
#include "devices/link/UsbTransport.h"

#include <libusb.h>

namespace {

constexpr std::uint16_t GarminVendor = 0x091e;
// Writes do not wait for ever on a device that takes nothing.
constexpr unsigned WriteTimeoutMs = 3000;

class LibusbTransport : public UsbTransport {
public:
    ~LibusbTransport() override { Close(); }

    bool Open() override;
    std::string GetOpenError() const override { return openError_; }
    void Close() override;
    bool IsOpen() const override { return handle_ != nullptr; }
    std::uint32_t GetPacketSize() const override { return packetSize_; }
    long ReadInterrupt(std::uint8_t* buffer, std::size_t size, int timeoutMs) override
    {
        return Transfer(interruptIn_, true, buffer, size, timeoutMs);
    }
    long ReadBulk(std::uint8_t* buffer, std::size_t size, int timeoutMs) override
    {
        return Transfer(bulkIn_, false, buffer, size, timeoutMs);
    }
    bool Write(const std::uint8_t* data, std::size_t size) override;

private:
    long Transfer(unsigned char endpoint, bool interrupt, std::uint8_t* buffer, std::size_t size, int timeoutMs);
    bool FindEndpoints(libusb_device* device);

    libusb_context* context_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
    // Kept apart from handle_ because Open can fail between opening the device and claiming it;
    // Close releases only a claimed interface.
    bool claimed_ = false;
    // 0 means not found: endpoint 0 is the control endpoint, so no interrupt or bulk endpoint has
    // that address.
    unsigned char interruptIn_ = 0;
    unsigned char bulkIn_ = 0;
    unsigned char bulkOut_ = 0;
    std::uint32_t packetSize_ = 0;
    std::string openError_;
};

// Looks only at the first alternate setting of the first interface, the one Open claims. It needs
// no open handle, so unsuitable devices are passed over before libusb_open.
bool LibusbTransport::FindEndpoints(libusb_device* device)
{
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0 || config == nullptr)
        return false;
    bool found = false;
    if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
        const libusb_interface_descriptor& setting = config->interface[0].altsetting[0];
        for (int i = 0; i < setting.bNumEndpoints; ++i) {
            const libusb_endpoint_descriptor& ep = setting.endpoint[i];
            const int type = ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
            const bool in = (ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN;
            if (type == LIBUSB_TRANSFER_TYPE_INTERRUPT && in) {
                interruptIn_ = ep.bEndpointAddress;
            } else if (type == LIBUSB_TRANSFER_TYPE_BULK && in) {
                bulkIn_ = ep.bEndpointAddress;
            } else if (type == LIBUSB_TRANSFER_TYPE_BULK) {
                bulkOut_ = ep.bEndpointAddress;
                // Taken from the out endpoint, since the sender uses it to decide when a transfer
                // needs a zero-length packet.
                packetSize_ = ep.wMaxPacketSize;
            }
        }
        found = interruptIn_ != 0 && bulkIn_ != 0 && bulkOut_ != 0 && packetSize_ != 0;
    }
    libusb_free_config_descriptor(config);
    return found;
}

bool LibusbTransport::Open()
{
    Close();
    openError_.clear();
    if (const int result = libusb_init(&context_); result != 0) {
        // Keeps Close from calling libusb_exit for a context that was never set up.
        context_ = nullptr;
        openError_ = libusb_strerror(result);
        return false;
    }
    std::string error;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context_, &list);
    if (count < 0)
        error = libusb_strerror(static_cast<int>(count));
    // A negative count skips the loop. A device that fails to open leaves handle_ null, so the
    // search goes on, and its error is dropped if a later device opens.
    for (ssize_t i = 0; i < count && handle_ == nullptr; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) != 0 || descriptor.idVendor != GarminVendor)
            continue;
        if (!FindEndpoints(list[i]))
            continue;
        if (const int result = libusb_open(list[i], &handle_); result != 0) {
            handle_ = nullptr;
            error = libusb_strerror(result);
        }
    }
    // Unreferencing the listed devices does not affect the opened one: its handle holds a
    // reference of its own.
    if (list != nullptr)
        libusb_free_device_list(list, 1);
    if (handle_ == nullptr) {
        Close();
        // Still empty if no device matched; GarminUsbLayer::Open then shows its own text.
        openError_ = error;
        return false;
    }
    // A kernel driver bound to the interface would make the claim fail. The result of detaching is
    // not checked, as the claim below reports the failure.
    if (libusb_kernel_driver_active(handle_, 0) == 1)
        libusb_detach_kernel_driver(handle_, 0);
    if (const int result = libusb_claim_interface(handle_, 0); result != 0) {
        Close();
        openError_ = libusb_strerror(result);
        return false;
    }
    claimed_ = true;
    return true;
}

// The order matters: the interface is released before its handle closes, and the handle closes
// before the context goes. openError_ is left alone so that it can be read after a failed Open.
// Repeated calls do nothing more.
void LibusbTransport::Close()
{
    if (handle_ != nullptr) {
        if (claimed_)
            libusb_release_interface(handle_, 0);
        libusb_close(handle_);
    }
    handle_ = nullptr;
    claimed_ = false;
    if (context_ != nullptr)
        libusb_exit(context_);
    context_ = nullptr;
    interruptIn_ = bulkIn_ = bulkOut_ = 0;
    packetSize_ = 0;
}

long LibusbTransport::Transfer(unsigned char endpoint, bool interrupt, std::uint8_t* buffer, std::size_t size,
                               int timeoutMs)
{
    if (handle_ == nullptr)
        return -1;
    int transferred = 0;
    // To libusb a timeout of 0 means no limit, so a negative value becomes 0 and a real 0 becomes
    // 1 ms.
    const unsigned timeout = timeoutMs < 0 ? 0u : static_cast<unsigned>(timeoutMs == 0 ? 1 : timeoutMs);
    const int length = static_cast<int>(size);
    const int result = interrupt ? libusb_interrupt_transfer(handle_, endpoint, buffer, length, &transferred, timeout)
                                 : libusb_bulk_transfer(handle_, endpoint, buffer, length, &transferred, timeout);
    // A timed-out transfer may still have delivered bytes, and they must not be lost. A result of
    // 0 can mean silence or a zero-length packet; the caller cannot tell which.
    if (result == 0 || result == LIBUSB_ERROR_TIMEOUT)
        return transferred;
    return -1;
}

bool LibusbTransport::Write(const std::uint8_t* data, std::size_t size)
{
    if (handle_ == nullptr)
        return false;
    // Each round has its own time limit and sends what the last one left: if 1024 of 4096 bytes
    // went out before the timeout, the next round sends 3072. A round without progress fails, so
    // the loop ends.
    while (true) {
        int transferred = 0;
        const int result = libusb_bulk_transfer(handle_, bulkOut_, const_cast<std::uint8_t*>(data),
                                                static_cast<int>(size), &transferred, WriteTimeoutMs);
        if (result != 0 && result != LIBUSB_ERROR_TIMEOUT)
            return false;
        if (transferred <= 0 && size > 0)
            return false;  // nothing went out within the time
        const std::size_t done = static_cast<std::size_t>(transferred);
        // For a zero-length packet the count says nothing, so only the result shows whether it
        // went out.
        if (done >= size)
            return result == 0;
        data += done;
        size -= done;
    }
}

} // namespace

// The transport comes back closed; libusb is not initialised until Open.
std::unique_ptr<UsbTransport> MakeLibusbTransport()
{
    return std::make_unique<LibusbTransport>();
}
