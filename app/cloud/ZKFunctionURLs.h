/*
 * Offers the building of addresses in layers that can also be called singly: single values, query
 * strings, page texts and parsed URLs. The methods ending in WithDevice draw on a receiver, most
 * of them together with the app-information record, while the older ones get the same facts as
 * ready texts. A returned URL is empty when its text does not parse; an unknown receiver or record
 * value does not by itself empty it, as a placeholder takes its place.
 */
#pragma once
// Every address the app builds towards the maker's cloud, the receiver's own web pages and the
// schema push, from the connected receiver, the app-information record and the user's locale.
// No state: every call reads the settings, the user defaults and the device facts afresh.
// Values that come from a receiver or the app-information record are escaped as query components
// when their pair is built, so a name holding "&" or "=" cannot add or change a query key.

#include "app/receivers/ZKPrototypeDevice.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Key of the user default that switches siteString() to the test host. The schema-push host and
// the receiver's own pages do not depend on it.
inline const std::string kZKIsURLDebugMode = "kZKIsURLDebugMode";

// Has static methods only, so no object is needed. Where a Device is taken it may be null: the
// name, identity and address then become placeholders and the type becomes "lumora".
class ZKFunctionURLs {
public:
    using Device = std::shared_ptr<ZKPrototypeDevice>;  // null when there is no receiver
    using QueryPairs = std::vector<std::pair<std::string, std::string>>;

    // Site and escaping.
    static std::string siteString();
    // The setting that names the site's host when it is not set ("cloudHost", or "cloudTestHost"
    // in the URL debug mode): its pages then have nowhere to go.
    static std::optional<std::string> missingSiteSetting();
    // Parses the site text as it stands, without the escaping step that schemaPushBaseURL() goes
    // through.
    static std::optional<plat::URL> siteURL();
    // Ends with "/", so that a relative path added to it lands directly below the host.
    static std::string schemaPushBaseURLString();
    // Empty when the text does not parse, which a caller has to check before resolving a path
    // against it.
    static std::optional<plat::URL> schemaPushBaseURL();
    // Escapes what may not stand in a URL (an existing "%XX" stays as it is), then parses.
    static std::optional<plat::URL> URLNoEscapeWithUTF8String(const std::string& text);
    // Text that is already escaped passes through unchanged, so it can be applied to a text whose
    // values went through escapeQueryComponent(). It does not replace that call: a "&" that may
    // stand in a URL is left alone.
    static std::string escapeURLText(const std::string& text);
    // Everything but letters, digits and "-._~".
    static std::string escapeQueryComponent(const std::string& text);

    // Values, or their placeholders.
    static std::string appIdentity(const plat::Value& appinfo);
    // Reads the "app_version" entry, sent as av.
    static std::string appVersion(const plat::Value& appinfo);
    // Reads the "language" entry. helpURLWithDevice() sends it as l; the common parameter sets
    // carry the locale instead.
    static std::string appLanguage(const plat::Value& appinfo);
    // Reads the "os_type" entry, sent as os. The older builders do not use it: where their
    // patterns have os, it is the fixed word "ios".
    static std::string deviceOS(const plat::Value& appinfo);
    // The receiver's display name, sent as ac.
    static std::string dongleHostName(const Device& device);
    // The receiver's "deviceid" entry, sent as da and, in the app-info path, as dongle.
    static std::string dongleIdentity(const Device& device);
    // Serves as the host of the receiver's own pages, not as a query value.
    static std::string dongleIpAddress(const Device& device);
    // The device's country, not its language; sent as al.
    static std::string localeString();
    // "tb" for the pad idiom and "ph" for every other one; sent as tt.
    static std::string phoneOrTablet();
    // One of "lumora", "lumorapro", "lumoralite", "lumoracar", "lumoramusic", "chromecast", "demo"
    // or "android". Other receivers are reported as "lumora", so that word does not prove the
    // model.
    static std::string dongleType(const Device& device);

    // Query strings: pairs in the given order, each value escaped as a query component.
    static std::string buildQueryPath(const QueryPairs& pairs);
    // Has neither al nor tt, for pages that take no locale and no device form.
    static std::string parametersBasic(const Device& device, const plat::Value& appinfo);
    // The basic pairs with al in front, without tt.
    static std::string parametersBasicWithLocale(const Device& device, const plat::Value& appinfo);
    // The basic pairs with tt and al in front, eight in all. The four page families below use this
    // set.
    static std::string parametersFull(const Device& device, const plat::Value& appinfo);

    // Page families (unescaped texts).
    static std::string helpURLString(const std::string& af, const Device& device, const plat::Value& appinfo);
    // Fills info.php, the page behind the support addresses.
    static std::string infoURLString(const std::string& af, const Device& device, const plat::Value& appinfo);
    // Fills test.php, the page behind the JSON support addresses.
    static std::string jsonURLString(const std::string& af, const Device& device, const plat::Value& appinfo);
    // page is the script's file name without a leading slash, for example "social_page.php".
    static std::string namedPage(const std::string& page, const std::string& af, const Device& device,
                                 const plat::Value& appinfo);
    // Fills webdefault.php, which several pages share: news, map, tv and others differ only in af.
    static std::string defaultURLString(const std::string& af, const Device& device, const plat::Value& appinfo);

    // Cloud pages.
    static std::optional<plat::URL> lumoraHelpURLWithDevice(const Device& device, const plat::Value& appinfo);
    static std::optional<plat::URL> dlnaHelpURLWithDevice(const Device& device, const plat::Value& appinfo);
    static std::optional<plat::URL> lumoairHelpURLWithDevice(const Device& device, const plat::Value& appinfo);
    static std::optional<plat::URL> dlnaSupportURLWithDevice(const Device& device, const plat::Value& appinfo);
    static std::optional<plat::URL> lumoairSupportURLWithDevice(const Device& device, const plat::Value& appinfo);
    // Takes the same parameters as dlnaSupportURLWithDevice() but asks test.php in place of
    // info.php.
    static std::optional<plat::URL> dlnaJSONSupportURLWithDevice(const Device& device, const plat::Value& appinfo);
    static std::optional<plat::URL> lumoairJSONSupportURLWithDevice(const Device& device, const plat::Value& appinfo);
    static std::optional<plat::URL> webEntryURLWithDevice(const Device& device, const plat::Value& appinfo);
    static std::optional<plat::URL> cloudVideoURLWithDevice(const Device& device, const plat::Value& appinfo);
    static std::optional<plat::URL> newsURLWithDevice(const Device& device, const plat::Value& appinfo);
    // Has its own script, social_page.php, where its neighbours share webdefault.php.
    static std::optional<plat::URL> socialityURLWithDevice(const Device& device, const plat::Value& appinfo);
    static std::optional<plat::URL> mapURLWithDevice(const Device& device, const plat::Value& appinfo);
    static std::optional<plat::URL> tvURLWithDevice(const Device& device, const plat::Value& appinfo);
    static std::optional<plat::URL> commentURLWithDevice(const Device& device, const plat::Value& appinfo);
    static std::optional<plat::URL> updateURLWithDevice(const Device& device, const plat::Value& appinfo);

    // Depends on the language alone; the receiver is not used.
    static std::optional<plat::URL> helpURLWithDevice(const Device& device, const plat::Value& appinfo);
    // text: the address of the handset's own web server.
    static std::optional<plat::URL> radioURL(const std::string& text, const Device& device, const plat::Value& appinfo);
    // Sends the basic parameters only, so the page learns neither the locale nor whether this is a
    // phone or a tablet.
    static std::optional<plat::URL> commentResponseURLWithDevice(const Device& device, const plat::Value& appinfo);
    static std::optional<plat::URL> lumoraingAdvertisementURLWithDevice(const Device& device,
                                                                        const plat::Value& appinfo);
    static std::optional<plat::URL> chromecastMoreSupportURLWithDevice(const Device& device,
                                                                       const plat::Value& appinfo);
    // Describes the app but no receiver; the device argument is not used.
    static std::optional<plat::URL> demoModeSupportURLWithDevice(const Device& device, const plat::Value& appinfo);

    // The receiver's own pages.
    static std::optional<plat::URL> airControlURLWithDevice(const Device& device);
    static std::optional<plat::URL> airDiskURLWithDevice(const Device& device);
    static std::optional<plat::URL> airSetupURLWithDevice(const Device& device);
    // Has no counterpart that takes the address as text, unlike the three pages before it.
    static std::optional<plat::URL> airViewURLWithDevice(const Device& device);
    // A missing address is a programming error.
    static std::optional<plat::URL> airControlURL(const std::optional<std::string>& ip);
    static std::optional<plat::URL> airDiskURL(const std::optional<std::string>& ip);
    static std::optional<plat::URL> airSetupURL(const std::optional<std::string>& ip);

    // Schema-push paths, escaped, relative to schemaPushBaseURL().
    static std::string appInfoPathWithDevice(const Device& device, const plat::Value& appinfo);
    // Names the app, where appInfoPathWithDevice() names the receiver; both also send the
    // receiver's type.
    static std::string dongleInfoPathWithDevice(const Device& device, const plat::Value& appinfo);
    // Sends the receiver's type only; the record is not used.
    static std::string webVideoPathWithDevice(const Device& device, const plat::Value& appinfo);
    // A fixed path without a query; both arguments are ignored.
    static std::string webVideoReportPathWithDevice(const Device& device, const plat::Value& appinfo);

    // The address of a page on the site that gets the video's address as next and its title as
    // title. It is built from the site host, so it follows the URL debug mode.
    static std::optional<plat::URL> facebookShareVideoURLviaQOVLA(const plat::URL& video, const std::string& title);
    // Begins with "/", unlike the schema-push paths above.
    static std::string urlDivertJSPath() { return "/view/updatejs.php"; }
    // Not a plain getter: it creates the directory and its missing parents on the way. A failure
    // to do so is not reported.
    static std::string localSupportDirectoryPath();

    // Older builders taking the values as texts: ac, da, aa, av.
    static std::optional<plat::URL> lumoraHelpURL(const std::string& dongle, const std::string& dongleId,
                                                  const std::string& app, const std::string& version);
    // Like the other builders here whose pattern has no av, it takes the version but does not send
    // it.
    static std::optional<plat::URL> dlnaHelpURL(const std::string& dongle, const std::string& dongleId,
                                                const std::string& app, const std::string& version);
    static std::optional<plat::URL> lumoairHelpURL(const std::string& dongle, const std::string& dongleId,
                                                   const std::string& app, const std::string& version);
    static std::optional<plat::URL> dlnaSupportURL(const std::string& dongle, const std::string& dongleId,
                                                   const std::string& app, const std::string& version);
    static std::optional<plat::URL> lumoairSupportURL(const std::string& dongle, const std::string& dongleId,
                                                      const std::string& app, const std::string& version);
    // Asks for the same page and af as webEntryURLWithDevice().
    static std::optional<plat::URL> localeHelpURL(const std::string& dongle, const std::string& dongleId,
                                                  const std::string& app, const std::string& version);
    static std::optional<plat::URL> dlnaJSONSupportURL(const std::string& dongle, const std::string& dongleId,
                                                       const std::string& app, const std::string& version);
    static std::optional<plat::URL> lumoairJSONSupportURL(const std::string& dongle, const std::string& dongleId,
                                                          const std::string& app, const std::string& version);
    static std::optional<plat::URL> cloudVideoURL(const std::string& dongle, const std::string& dongleId,
                                                  const std::string& app, const std::string& version);
    static std::optional<plat::URL> newsURL(const std::string& dongle, const std::string& dongleId,
                                            const std::string& app, const std::string& version);
    // Sends the version as well, as do commentURL(), updateURL(), chromecastMoreSupportURL() and
    // demoModeSupportURLViaApp().
    static std::optional<plat::URL> socialityURL(const std::string& dongle, const std::string& dongleId,
                                                 const std::string& app, const std::string& version);
    static std::optional<plat::URL> mapURL(const std::string& dongle, const std::string& dongleId,
                                           const std::string& app, const std::string& version);
    static std::optional<plat::URL> tvURL(const std::string& dongle, const std::string& dongleId,
                                          const std::string& app, const std::string& version);
    static std::optional<plat::URL> commentURL(const std::string& dongle, const std::string& dongleId,
                                               const std::string& app, const std::string& version);
    static std::optional<plat::URL> updateURL(const std::string& dongle, const std::string& dongleId,
                                              const std::string& app, const std::string& version);
    // Sends only ac, da and aa besides the fixed af: no locale, no tt and no version.
    static std::optional<plat::URL> commentResponseURL(const std::string& dongle, const std::string& dongleId,
                                                       const std::string& app, const std::string& version);
    static std::optional<plat::URL> chromecastMoreSupportURL(const std::string& dongle, const std::string& dongleId,
                                                             const std::string& app, const std::string& version);
    // Takes no version, as its address has no place for one.
    static std::optional<plat::URL> lumoraingAdvertisementURL(const std::string& dongle, const std::string& dongleId,
                                                              const std::string& app);
    // Needs no receiver values, because ac is fixed to "demomode".
    static std::optional<plat::URL> demoModeSupportURLViaApp(const std::string& app, const std::string& version);

private:
    // os, ac, da, type, aa, av
    static QueryPairs basicPairs(const Device& device, const plat::Value& appinfo);
};
