#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/records/Mapable.h"

namespace vorn {

class LoginProcessor;

// The user's preferences of one installation, kept in the settings file by a
// subclass that supplies saveSettings(). Setters of what the user can change
// save the whole record before they return; version, size and position are
// only stored. A new record and a record read without a key have different
// defaults (securityLevel, appColor, sound, x, y). The sound switch is kept,
// but isSound() always answers false. Safe to use from several threads.
class Prefs : public Mapable {
public:
    Prefs() = default;
    Prefs(const Prefs& other);
    Prefs& operator=(const Prefs& other);
    ~Prefs() override = default;

    // Logs "--> " and toString() (tag "Preferences"), then the fourteen keys.
    void map(MappedObject& node) const override;
    // Reads the fourteen keys with the defaults of a missing key, then hands
    // the on switch to onSwitchChanged. Does not save.
    void unmap(const MappedObject& node) override;

    std::int32_t getVersion() const;
    void setVersion(std::int32_t version);
    std::string getLanguage() const;
    void setLanguage(std::string language);
    std::int32_t getSecurityLevel() const;
    void setSecurityLevel(std::int32_t level);
    std::int32_t getAppColor() const;
    void setAppColor(std::int32_t color);
    virtual std::int32_t getRealColor() const { return getAppColor(); }
    std::optional<std::string> getAppName() const;
    void setAppName(std::optional<std::string> name);
    bool isOn() const;
    void setOn(bool on);
    bool isSound() const { return false; }
    // The stored switch, as the user last set it.
    bool isSoundSwitch() const;
    void setSound(bool sound);
    bool isUsbAllowed() const;
    void setUsbAllowed(bool allowed);
    bool isFirstRun() const;
    void setFirstRun(bool firstRun);
    std::int32_t getSetup() const;
    void setSetup(std::int32_t setup);
    std::int32_t getWidth() const;
    void setWidth(std::int32_t width);
    std::int32_t getHeight() const;
    void setHeight(std::int32_t height);
    std::int32_t getX() const;
    void setX(std::int32_t x);
    std::int32_t getY() const;
    void setY(std::int32_t y);

    // Writes the settings file; nothing here.
    virtual void saveSettings() {}
    // Would hand the record to the home server; no such transfer exists.
    virtual void storePrefsToBrowserVar(const std::shared_ptr<LoginProcessor>& /*processor*/,
                                        const std::optional<std::string>& /*syncServer*/) {}

    // "Prefs{language='..', securityLevel=.., appColor=.., appName='..',
    // isOn=.., soundSwitch=..}", an absent name as null.
    std::string toString() const;

protected:
    // The login processor's process-wide on switch follows this record (on
    // reading and on setOn); the platform subclass passes it on.
    virtual void onSwitchChanged(bool /*on*/) {}

private:
    struct Fields {
        std::int32_t version = 0;
        std::string language = "en";
        std::int32_t securityLevel = 0;
        std::int32_t appColor = 0;
        std::optional<std::string> appName;
        bool on = true;
        bool sound = true;
        bool usbAllowed = false;
        bool firstRun = true;
        std::int32_t setup = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t x = -1;
        std::int32_t y = -1;
    };

    Fields snapshot() const;
    template <class F>
    void store(F change);
    template <class F>
    void storeAndSave(F change);

    mutable std::mutex mutex_;
    Fields fields_;
};

}  // namespace vorn
