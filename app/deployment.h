#pragma once

// The deploying organisation's web addresses and contact text, kept in this
// one place so that a deployer changes them here. The banner's logo opens
// the site, its contact link and icon the contact address; the main window
// gives the banner the product page.
inline constexpr const char16_t* kSiteAddress = u"https://lumitra.example/";
inline constexpr const char16_t* kProductPageAddress = u"https://lumitra.example/translator/";
inline constexpr const char16_t* kContactAddress = u"https://lumitra.example/contact/";
inline constexpr const char16_t* kContactText = u"联系我们";
