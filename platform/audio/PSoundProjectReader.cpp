/*
 * Reads a SoundProject XML text into groups, events and parameters. Control runs downward from
 * read through readEvent and readParameter to the attribute readers, which all share one Fault; a
 * false answer travels back up and ends the read. Numbers out of range for volume or pitch are
 * clamped, and a wave path that leaves the project's folder is only recorded, while malformed
 * values and missing names are faults. A failed read leaves an empty project with a line and a
 * reason.
 */
#include "platform/audio/PSoundProjectReader.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/xml/PXmlText.h"

namespace VRDX {

namespace {

// One fault ends the read: the first one found is what the caller reports.
struct Fault {
    int line = 0;
    std::string reason;
    bool set = false;

    // Answers false so that a reader can record the fault and give up in one return statement.
    // Later calls leave the first line and reason alone.
    bool raise(const TiXmlElement* element, const std::string& why) {
        if (!set) {
            line = element != nullptr ? element->Row() : 0;
            reason = why;
            set = true;
        }
        return false;
    }
};

// A number attribute: absent keeps the value; infinite or not a number keeps it too; text that is not a
// number is a fault.
bool readNumber(const TiXmlElement* element, const char* name, float* value, Fault* fault) {
    const char* text = element->Attribute(name);
    if (text == nullptr) {
        return true;
    }
    const char* last = text + strlen(text);
    double number = 0.0;
    const std::from_chars_result parsed = std::from_chars(text, last, number);
    // The second test refuses trailing text, so "1.5x" is a fault, as are an empty attribute and
    // one with a leading space. Parsing does not depend on the locale: the decimal sign is a point
    // everywhere.
    if (parsed.ec != std::errc() || parsed.ptr != last) {
        return fault->raise(element, std::string("\"") + name + "\" is not a number");
    }
    // "inf" and "nan" do parse, and 1e39 fits a double but not a float; these leave the value as
    // it was.
    if (std::isfinite(number) && std::isfinite((float)number)) {
        *value = (float)number;
    }
    return true;
}

bool readCount(const TiXmlElement* element, const char* name, uint32_t low, uint32_t high, uint32_t* value,
               Fault* fault) {
    const char* text = element->Attribute(name);
    if (text == nullptr) {
        return true;
    }
    const char* last = text + strlen(text);
    uint32_t number = 0;
    const std::from_chars_result parsed = std::from_chars(text, last, number);
    // An unsigned parse takes no minus sign, so "-1" fails here too instead of wrapping to a huge
    // count. The value is written only after all tests pass.
    if (parsed.ec != std::errc() || parsed.ptr != last || number < low || number > high) {
        return fault->raise(element, std::string("\"") + name + "\" is not a whole number from " +
                                         std::to_string(low) + " to " + std::to_string(high));
    }
    *value = number;
    return true;
}

float clampVolume(float volume) {
    return volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
}

float clampPitch(float pitch) {
    const float limit = PSoundProjectReader::MAX_PITCH;
    return pitch < -limit ? -limit : pitch > limit ? limit : pitch;
}

bool readParameter(const TiXmlElement* element, PSoundParameterInfo* parameter, Fault* fault) {
    // The readers run in this order and stop at the first failure. Absent attributes leave the
    // defaults that the parameter was built with.
    if (!readNumber(element, "min", &parameter->minimum, fault) ||
        !readNumber(element, "max", &parameter->maximum, fault) ||
        !readNumber(element, "pitchAtMin", &parameter->pitchAtMinimum, fault) ||
        !readNumber(element, "pitchAtMax", &parameter->pitchAtMaximum, fault) ||
        !readNumber(element, "volumeAtMin", &parameter->volumeAtMinimum, fault) ||
        !readNumber(element, "volumeAtMax", &parameter->volumeAtMaximum, fault)) {
        return false;
    }
    // Compares the values after defaults are applied, so a lone "min" above the default maximum is
    // refused as well. Equal ends are allowed.
    if (parameter->minimum > parameter->maximum) {
        return fault->raise(element, "\"min\" is above \"max\"");
    }
    parameter->pitchAtMinimum = clampPitch(parameter->pitchAtMinimum);
    parameter->pitchAtMaximum = clampPitch(parameter->pitchAtMaximum);
    parameter->volumeAtMinimum = clampVolume(parameter->volumeAtMinimum);
    parameter->volumeAtMaximum = clampVolume(parameter->volumeAtMaximum);
    return true;
}

bool readEvent(const TiXmlElement* element, const std::string& folder, PSoundProjectText::Event* event,
               PSoundProjectText* project, Fault* fault) {
    const char* name = element->Attribute("name");
    const char* wave = element->Attribute("wave");
    if (name == nullptr || name[0] == 0) {
        return fault->raise(element, "an Event without a name");
    }
    if (wave == nullptr) {
        return fault->raise(element, std::string("Event \"") + name + "\" has no wave");
    }
    event->name = name;
    event->line = element->Row();
    // A refused path does not fail the project: the event is kept without a path being set, and
    // the line and text go to refusedWaves for the caller.
    if (PSoundProjectReader::isPathBelowFolder(wave)) {
        // folder is empty or ends in a slash, so "sound/" and "car/horn.wav" give
        // "sound/car/horn.wav".
        event->wavePath = folder + wave;
    } else {
        project->refusedWaves.push_back({element->Row(), wave});
    }
    // Read as a count from 0 to 1, so "2" or "true" is a fault and an absent attribute means no
    // loop.
    uint32_t loop = 0;
    if (!readCount(element, "loop", 0, 1, &loop, fault) ||
        !readCount(element, "maxPlaybacks", 1, PSoundProjectReader::MAX_PLAYBACKS, &event->maxPlaybacks,
                   fault) ||
        !readNumber(element, "volume", &event->volume, fault)) {
        return false;
    }
    event->loop = loop != 0;
    event->volume = clampVolume(event->volume);
    // Without the attribute the event keeps its default; the match is exact, so "Oldest" is a
    // fault.
    if (const char* steal = element->Attribute("steal")) {
        if (strcmp(steal, "oldest") == 0) {
            event->steal = PSoundSteal::OLDEST;
        } else if (strcmp(steal, "fail") == 0) {
            event->steal = PSoundSteal::FAIL;
        } else {
            return fault->raise(element, "\"steal\" is neither \"oldest\" nor \"fail\"");
        }
    }
    for (const TiXmlElement* child = element->FirstChildElement("Parameter"); child != nullptr;
         child = child->NextSiblingElement("Parameter")) {
        // Tested before adding, so the fault names the line of the first parameter beyond the
        // limit.
        if (event->parameters.size() == PSoundProjectReader::MAX_PARAMETERS) {
            return fault->raise(child, "more than 8 parameters");
        }
        // Added first and filled in place. A half-read parameter does not reach the caller,
        // because read empties the project after a fault.
        event->parameters.emplace_back();
        if (!readParameter(child, &event->parameters.back(), fault)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool PSoundProjectReader::isPathBelowFolder(const char* path) {
    // Refuses rooted paths with either slash, and any colon, which covers Windows drive letters
    // such as "C:wave.wav".
    if (path == nullptr || path[0] == 0 || path[0] == '/' || path[0] == '\\' ||
        strchr(path, ':') != nullptr) {
        return false;
    }
    const char* component = path;
    for (const char* at = path;; at++) {
        // The closing 0 counts as a separator so that the last component is tested too: "a/.." is
        // refused like "a/../b", while "a..b" and ".../b" pass because only a component of exactly
        // two dots climbs.
        if (*at == '/' || *at == '\\' || *at == 0) {
            if (at - component == 2 && component[0] == '.' && component[1] == '.') {
                return false;
            }
            if (*at == 0) {
                break;
            }
            component = at + 1;
        }
    }
    // A path naming a folder names no wave.
    const char last = path[strlen(path) - 1];
    return last != '/' && last != '\\';
}

bool PSoundProjectReader::read(const char* text, size_t size, const char* projectPath,
                               PSoundProjectText* project, int* line, std::string* reason) {
    Fault fault;
    *project = PSoundProjectText();
    // TinyXML reads up to a 0: a 0 inside the text would hide the rest of it.
    if (text == nullptr || memchr(text, 0, size) != nullptr) {
        *line = 0;
        *reason = "the file holds a 0 byte";
        return false;
    }
    TiXmlDocument document;
    PXmlText::Depth depth;
    // A false answer stands for nesting that is too deep, with the place in depth. Faults in the
    // XML itself are picked up from the document's error state below.
    if (!PXmlText::parse(&document, text, size, TIXML_ENCODING_UTF8, &depth)) {
        *line = depth.line;
        *reason = "elements nested " + std::to_string(depth.deepest) + " deep, more than " +
                  std::to_string(PXmlText::MAX_DEPTH);
        return false;
    }
    if (document.Error()) {
        *line = document.ErrorRow() > 0 ? document.ErrorRow() : 1;
        *reason = std::string("not XML: ") + document.ErrorDesc();
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    // The null test comes first because a document can parse without having any root element.
    if (root == nullptr || strcmp(root->Value(), "SoundProject") != 0) {
        *line = root != nullptr ? root->Row() : 1;
        *reason = "the root element is not SoundProject";
        return false;
    }
    const char* name = root->Attribute("name");
    if (name == nullptr || name[0] == 0) {
        *line = root->Row();
        *reason = "the SoundProject has no name";
        return false;
    }
    project->name = name;

    std::string folder = projectPath != nullptr ? projectPath : "";
    const size_t slash = folder.find_last_of("/\\");
    // Keeps the slash: "data/sounds.xml" gives "data/". A bare file name gives an empty folder,
    // and wave paths are then used as written.
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);

    bool good = true;
    // Both loops test good, so a fault in one event ends the inner loop and then this one, with no
    // further element read.
    for (const TiXmlElement* group = root->FirstChildElement("Group"); good && group != nullptr;
         group = group->NextSiblingElement("Group")) {
        const char* groupName = group->Attribute("name");
        if (groupName == nullptr || groupName[0] == 0) {
            good = fault.raise(group, "a Group without a name");
            break;
        }
        project->groups.push_back({groupName, {}});
        for (const TiXmlElement* event = group->FirstChildElement("Event"); good && event != nullptr;
             event = event->NextSiblingElement("Event")) {
            project->groups.back().events.emplace_back();
            // The pointer to the new event stays valid during the call: readEvent adds to the
            // event's own parameters and to refusedWaves, never to the list of events.
            good = readEvent(event, folder, &project->groups.back().events.back(), project, &fault);
        }
    }
    // Groups read before the fault are dropped too, so the caller gets a whole project or an empty
    // one.
    if (!good) {
        *line = fault.line;
        *reason = fault.reason;
        *project = PSoundProjectText();
        return false;
    }
    return true;
}

} // namespace VRDX
