// Writes FIT test files with the published FIT SDK's encoder and, next to
// each, what the SDK's decoder reads from it: the oracle of the decoder tests.
//
//   cd tools/fit/sdk && npm ci && node make_fit_sdk_files.mjs
//       writes tests/fit/data/sdk/{activity,course,developer}.fit and .txt
//   node make_fit_sdk_files.mjs --check
//       reads the committed files back: each must pass the SDK's integrity
//       check and read to its committed .txt
//   node make_fit_sdk_files.mjs --records N OUT
//       writes an activity of N records to OUT (for the benchmarks)
//   node make_fit_sdk_files.mjs --read FILE
//       prints what the SDK reads from FILE, in the .txt form
//
// The .txt form: one line per message field, in file order,
//   <message index> TAB <message number> TAB <field name> TAB <values>
// with the name in lower case without underscores, developer fields as
// "dev:" and their name, values joined by "|", numbers as the shortest
// text that reads back to the same double, texts as "s:" and the text.

import fs from "fs";
import path from "path";
import { fileURLToPath } from "url";
import { Decoder, Encoder, Profile, Stream } from "@garmin/fitsdk";

const here = path.dirname(fileURLToPath(import.meta.url));
const outDir = path.resolve(here, "../../../tests/fit/data/sdk");

const FIT_EPOCH = 631065600;
// 2015-06-01T10:00:00Z in FIT seconds.
const T0 = 1433152800 - FIT_EPOCH;
const date = (fitSeconds) => new Date((fitSeconds + FIT_EPOCH) * 1000);
const semicircles = (degrees) => Math.trunc((degrees * 2147483648) / 180);

function activity() {
    const encoder = new Encoder();
    const write = (num, mesg) => encoder.onMesg(num, mesg);
    const M = Profile.MesgNum;
    write(M.FILE_ID, { type: "activity", manufacturer: "garmin", product: 1, timeCreated: date(T0) });
    write(M.DEVICE_INFO, {
        timestamp: date(T0), deviceIndex: 0, manufacturer: "garmin", productName: "Bench",
        batteryVoltage: 3.0, batteryStatus: "good", softwareVersion: 2.5,
    });

    let t = T0;
    let distance = 0;
    let index = 0;
    const point = (withPosition = true) => {
        const mesg = {
            timestamp: date(t), altitude: 480 + 0.2 * index, heartRate: 120 + index,
            cadence: 80 + (index % 5), power: 200 + index, temperature: -3, distance,
        };
        if (withPosition) {
            mesg.positionLat = semicircles(47.0 + 0.0001 * index);
            mesg.positionLong = semicircles(8.0 + 0.0001 * index);
        }
        write(M.RECORD, mesg);
        index += 1;
        t += 1;
        distance += 10;
    };
    const timer = (type, group = 0) =>
        write(M.EVENT, { timestamp: date(t), event: "timer", eventType: type, eventGroup: group });
    const lap = (start, startIndex, endIndex, sport) => write(M.LAP, {
        timestamp: date(t - 1), startTime: date(start), event: "lap", eventType: "stop",
        startPositionLat: semicircles(47.0 + 0.0001 * startIndex),
        startPositionLong: semicircles(8.0 + 0.0001 * startIndex),
        endPositionLat: semicircles(47.0 + 0.0001 * endIndex),
        endPositionLong: semicircles(8.0 + 0.0001 * endIndex),
        totalElapsedTime: t - 1 - start, totalTimerTime: t - 1 - start,
        totalDistance: 10 * (endIndex - startIndex), sport,
    });

    // Session 1: trail running, a timer stop inside, two laps.
    timer("start");
    const lap1Start = t;
    for (let i = 0; i < 5; ++i) point();
    timer("stopAll");
    lap(lap1Start, 0, 4, "running");
    t += 10;
    timer("start");
    const lap2Start = t;
    for (let i = 0; i < 5; ++i) point();
    timer("stopAll");
    lap(lap2Start, 5, 9, "running");
    write(M.SESSION, {
        timestamp: date(t), startTime: date(T0), event: "session", eventType: "stop",
        sport: "running", subSport: "trail", totalElapsedTime: t - T0, totalTimerTime: t - T0 - 10,
        totalDistance: 90, firstLapIndex: 0, numLaps: 2, avgHeartRate: 125,
    });

    // Session 2: cycling, one record with only a fractional cadence.
    t += 100;
    const start2 = t;
    timer("start");
    for (let i = 0; i < 3; ++i) point();
    write(M.RECORD, {
        timestamp: date(t), positionLat: semicircles(47.01), positionLong: semicircles(8.01),
        fractionalCadence: 0.5,
    });
    t += 1;
    timer("stopAll");
    lap(start2, 10, 12, "cycling");
    write(M.SESSION, {
        timestamp: date(t), startTime: date(start2), event: "session", eventType: "stop",
        sport: "cycling", subSport: "generic", totalElapsedTime: t - start2,
        totalTimerTime: t - start2, totalDistance: 30, firstLapIndex: 2, numLaps: 1,
    });
    write(M.ACTIVITY, {
        timestamp: date(t), totalTimerTime: t - T0, numSessions: 2, type: "manual",
        event: "activity", eventType: "stop",
    });
    return encoder.close();
}

function course() {
    const encoder = new Encoder();
    const write = (num, mesg) => encoder.onMesg(num, mesg);
    const M = Profile.MesgNum;
    write(M.FILE_ID, { type: "course", manufacturer: "garmin", product: 20119, timeCreated: date(T0) });
    write(M.COURSE, { name: "Loop", sport: "cycling", capabilities: 3 });
    write(M.LAP, {
        timestamp: date(T0), startTime: date(T0), totalTimerTime: 20, totalDistance: 400,
        totalAscent: 12, totalDescent: 3,
    });
    write(M.EVENT, { timestamp: date(T0), event: "timer", eventType: "start", eventGroup: 0 });
    for (let i = 0; i < 5; ++i) {
        const mesg = {
            timestamp: date(T0 + 5 * i), positionLat: semicircles(46.5 + 0.001 * i),
            positionLong: semicircles(7.5 - 0.001 * i), distance: 100 * i,
        };
        if (i !== 2) mesg.altitude = 600 + 3.2 * i;
        write(M.RECORD, mesg);
    }
    write(M.COURSE_POINT, {
        timestamp: date(T0 + 10), positionLat: semicircles(46.502), positionLong: semicircles(7.498),
        distance: 200, type: "summit", name: "Top",
    });
    write(M.EVENT, { timestamp: date(T0 + 20), event: "timer", eventType: "stopAll", eventGroup: 0 });
    return encoder.close();
}

function developer() {
    const developerDataIdMesg = {
        developerDataIndex: 0, applicationId: Array.from({ length: 16 }, (_, i) => i),
        applicationVersion: 3,
    };
    const power = {
        developerDataIndex: 0, fieldDefinitionNumber: 0, fitBaseTypeId: 132, fieldName: "Power2", units: "W", nativeMesgNum: 20,
    };
    const ratio = {
        developerDataIndex: 0, fieldDefinitionNumber: 1, fitBaseTypeId: 136, fieldName: "Ratio",
        units: "",
    };
    const encoder = new Encoder({
        fieldDescriptions: {
            0: { developerDataIdMesg, fieldDescriptionMesg: power },
            1: { developerDataIdMesg, fieldDescriptionMesg: ratio },
        },
    });
    const write = (num, mesg) => encoder.onMesg(num, mesg);
    const M = Profile.MesgNum;
    write(M.FILE_ID, { type: "activity", manufacturer: "garmin", product: 1, timeCreated: date(T0) });
    write(M.DEVELOPER_DATA_ID, developerDataIdMesg);
    write(M.FIELD_DESCRIPTION, power);
    write(M.FIELD_DESCRIPTION, ratio);
    for (let i = 0; i < 4; ++i) {
        write(M.RECORD, {
            timestamp: date(T0 + i), heartRate: 100 + i,
            developerFields: { 0: 300 + i, 1: 0.25 * i },
        });
    }
    return encoder.close();
}

// An activity of n records of the usual fields, for the benchmarks.
function bigActivity(n) {
    const encoder = new Encoder();
    const M = Profile.MesgNum;
    encoder.onMesg(M.FILE_ID, { type: "activity", manufacturer: "garmin", product: 1, timeCreated: date(T0) });
    encoder.onMesg(M.EVENT, { timestamp: date(T0), event: "timer", eventType: "start", eventGroup: 0 });
    for (let i = 0; i < n; ++i) {
        encoder.onMesg(M.RECORD, {
            timestamp: date(T0 + i), positionLat: semicircles(47.0 + 1e-5 * (i % 100000)),
            positionLong: semicircles(8.0 + 1e-5 * Math.floor(i / 100000)),
            altitude: 400 + 0.2 * (i % 1000), heartRate: 100 + (i % 80), cadence: 80 + (i % 20),
            distance: 3 * i, speed: 3 + (i % 10) / 10, temperature: 15,
        });
    }
    encoder.onMesg(M.EVENT, { timestamp: date(T0 + n), event: "timer", eventType: "stopAll", eventGroup: 0 });
    encoder.onMesg(M.SESSION, {
        timestamp: date(T0 + n), startTime: date(T0), event: "session", eventType: "stop",
        sport: "running", subSport: "generic", totalElapsedTime: n, totalTimerTime: n,
        totalDistance: 3 * n, firstLapIndex: 0, numLaps: 0,
    });
    return encoder.close();
}

function formatValue(value) {
    if (typeof value === "string") return "s:" + value;
    if (typeof value === "number") return String(value);
    if (typeof value === "bigint") return value.toString();
    return null;
}

// What the SDK reads, in the .txt form.
function oracle(bytes) {
    const stream = Stream.fromByteArray(Array.from(bytes));
    const decoder = new Decoder(stream);
    if (!decoder.checkIntegrity()) throw new Error("integrity check failed");
    const lines = [];
    const names = {};
    let index = 0;
    const { errors } = decoder.read({
        applyScaleAndOffset: true, expandSubFields: false, expandComponents: true,
        convertTypesToStrings: false, convertDateTimesToDates: false, includeUnknownData: false,
        mergeHeartRates: false,
        fieldDescriptionListener: (key, developerDataIdMesg, fieldDescriptionMesg) => {
            names[key] = fieldDescriptionMesg.fieldName;
        },
        mesgListener: (mesgNum, mesg) => {
            for (const [key, value] of Object.entries(mesg)) {
                if (key === "developerFields") {
                    for (const [devKey, devValue] of Object.entries(value)) {
                        const values = (Array.isArray(devValue) ? devValue : [devValue]).map(formatValue);
                        lines.push([index, mesgNum, "dev:" + names[devKey], values.join("|")].join("\t"));
                    }
                    continue;
                }
                // The SDK's own note of which description a field_description is.
                if (mesgNum === Profile.MesgNum.FIELD_DESCRIPTION && key === "key") continue;
                const values = (Array.isArray(value) ? value : [value]).map(formatValue);
                if (values.some((v) => v === null)) continue;
                lines.push([index, mesgNum, key.toLowerCase(), values.join("|")].join("\t"));
            }
            index += 1;
        },
    });
    if (errors.length > 0) throw new Error("SDK read errors: " + errors.map(String).join("; "));
    return lines.join("\n") + "\n";
}

const files = { "activity.fit": activity, "course.fit": course, "developer.fit": developer };
const args = process.argv.slice(2);

if (args[0] === "--records") {
    fs.writeFileSync(args[2], bigActivity(Number(args[1])));
} else if (args[0] === "--read") {
    process.stdout.write(oracle(fs.readFileSync(args[1])));
} else if (args[0] === "--check") {
    let failed = false;
    for (const name of Object.keys(files)) {
        const fit = fs.readFileSync(path.join(outDir, name));
        const expected = fs.readFileSync(path.join(outDir, name.replace(".fit", ".txt")), "utf8");
        if (oracle(fit) !== expected) {
            console.error("differs from the SDK's reading: " + name);
            failed = true;
        }
    }
    process.exit(failed ? 1 : 0);
} else {
    fs.mkdirSync(outDir, { recursive: true });
    for (const [name, make] of Object.entries(files)) {
        const fit = make();
        fs.writeFileSync(path.join(outDir, name), fit);
        fs.writeFileSync(path.join(outDir, name.replace(".fit", ".txt")), oracle(fit));
    }
}
