#pragma once

class ProjectContent;

// Writes the content as a GPX file with the standard device traits; the
// content takes the project name first when one is given. Answers what the
// GPX filter's export answers.
bool SaveAsGpx(ProjectContent& content, const wchar_t* path, const wchar_t* projectName);
