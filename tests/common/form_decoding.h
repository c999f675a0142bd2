#pragma once

#include <string>
#include <string_view>
#include <vector>

// application/x-www-form-urlencoded bodies, decoded as a web framework does
// it: "+" is a blank, "%XX" a byte (either case), a malformed escape stands as
// it is.
std::string FormDecode(std::string_view text);

struct FormField {
  std::string name;
  std::string value;
};

// The fields of a form body in their order, names and values decoded; empty
// pieces (a trailing "&") make no field, a piece without "=" has an empty value.
std::vector<FormField> FormFields(std::string_view body);
std::vector<std::string> FormFieldNames(std::string_view body);
