#pragma once

// What assistive tools such as screen readers see of a job page's list box: a list of rows,
// each with its path, read from the box when asked. The box draws its rows itself, so Qt's own
// description of item views does not reach it; this one does.

namespace corvane::gui {

// Makes every list box answer assistive tools with the description above. Safe to call more
// than once; the first call counts.
void InstallListBoxAccessibility();

}  // namespace corvane::gui
