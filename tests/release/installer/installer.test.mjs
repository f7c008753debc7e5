// The archive's installer as a mod manager runs it, read by an independent fomod library: every
// choice on the page, the files each one places below the game's Data folder, and the settings
// the plug-in then reads from them, through its own reader and through the real DLL in the
// stand-in game. Run by check-archive, which unpacks the archive and names what it built:
//   ORV_ARCHIVE_DIR  the unpacked archive      ORV_VERSION     the release version
//   ORV_WORK         a folder for game folders  ORV_WINE_RUN    the build tree's wine-run
//   ORV_FOMOD_TOOL   orv-fomod.exe              ORV_STANDIN_GAME, ORV_STEAM_API  the stand-in game

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { register } from 'node:module';
import { fileURLToPath } from 'node:url';
import { JSDOM } from 'jsdom';

register('./extensionless.mjs', import.meta.url);
const { parseInfoDoc, parseModuleDoc } = await import('fomod');

const env = (name) => {
  const value = process.env[name];
  assert.ok(value, `${name} is not set: run tests/release/check-archive`);
  return value;
};
const archive = env('ORV_ARCHIVE_DIR');
const here = path.dirname(fileURLToPath(import.meta.url));

const xmlDocument = (file) =>
  new JSDOM(fs.readFileSync(path.join(archive, file)), { contentType: 'text/xml' }).window.document;

// Paths in the installer are Windows paths, and mod managers match them without letter case.
const normal = (p) => p.replaceAll('\\', '/');

const plugins = 'SFSE/Plugins';
const everyChoice = [`${plugins}/Orvelline.dll`, `${plugins}/orvelline-check.exe`];
const settingsFile = `${plugins}/Orvelline.ini`;

// The file the plug-in writes, byte for byte, with the given values.
const settingsText = ([interiors, outsideShip]) =>
  `[General]\r\nbNoFastTravelInInteriors = ${interiors}\r\nbNoFastTravelOutsideShip = ${outsideShip}\r\n`;

const choices = [
  { name: 'Refused in interiors', values: [true, false] },
  { name: 'Refused outside the ship', values: [false, true] },
  { name: 'Both', values: [true, true] },
  { name: 'Neither: keep my settings (for an update)', values: null },
];

test('info.xml names the mod, its author and this release', () => {
  const info = parseInfoDoc(xmlDocument('fomod/info.xml'));
  assert.ok(info);
  assert.equal(info.data.Name, 'Orvelline');
  assert.equal(info.data.Author, 'Corvenna');
  assert.equal(info.data.Version, env('ORV_VERSION'));
  assert.ok(info.data.Description?.trim());
});

test('ModuleConfig.xml passes the ModuleConfig 5.0 rules', () => {
  execFileSync('xmllint', ['--noout', '--schema', path.join(here, 'ModuleConfig-5.0-subset.xsd'),
    path.join(archive, 'fomod/ModuleConfig.xml')], { stdio: 'pipe' });
});

test('one page offers the four choices, one to be taken', () => {
  const document = xmlDocument('fomod/ModuleConfig.xml');
  // The reader passes over the lists outside the page: a file there would go untested.
  for (const list of ['requiredInstallFiles', 'conditionalFileInstalls'])
    assert.equal(document.getElementsByTagName(list).length, 0, list);
  const fomod = parseModuleDoc(document);
  assert.ok(fomod?.isValid(), JSON.stringify(fomod?.reasonForInvalidity()?.reason));
  assert.equal(fomod.moduleName, 'Orvelline');
  assert.equal(fomod.installs.size, 0);
  const steps = [...fomod.steps];
  assert.equal(steps.length, 1);
  const groups = [...steps[0].groups];
  assert.equal(groups.length, 1);
  assert.equal(groups[0].behaviorType, 'SelectExactlyOne');
  assert.equal(groups[0].sortingOrder, 'Explicit');
  assert.deepEqual([...groups[0].options].map((option) => option.name), choices.map((choice) => choice.name));
});

const options = () => {
  const fomod = parseModuleDoc(xmlDocument('fomod/ModuleConfig.xml'));
  const group = [...[...fomod.steps][0].groups][0];
  return new Map([...group.options].map((option) => [option.name, option]));
};

// A Windows program's output, its line ends as on Unix.
const wine = (folder, program, args) =>
  execFileSync(env('ORV_WINE_RUN'), [program, ...args], { cwd: folder, encoding: 'utf8', stdio: 'pipe' })
    .replaceAll('\r\n', '\n');

for (const [index, choice] of choices.entries()) {
  test(`"${choice.name}" installs what it says, and the plug-in reads it so`, () => {
    const option = options().get(choice.name);
    assert.ok(option);
    assert.equal(option.flagsToSet.size, 0);

    // Installed as a mod manager does: each source from the archive to its place below Data.
    const game = path.join(env('ORV_WORK'), `choice-${index + 1}`);
    fs.rmSync(game, { recursive: true, force: true });
    const installed = [];
    for (const install of option.installsToSet.filesWrapper.installs) {
      assert.equal(install.tagName, 'file', install.fileSource);
      const source = path.join(archive, normal(install.fileSource));
      assert.ok(fs.existsSync(source), `${install.fileSource} is not in the archive`);
      const destination = normal(install.fileDestination ?? install.fileSource);
      installed.push(destination);
      fs.mkdirSync(path.dirname(path.join(game, 'Data', destination)), { recursive: true });
      fs.copyFileSync(source, path.join(game, 'Data', destination));
    }
    const expected = choice.values ? [...everyChoice, settingsFile] : everyChoice;
    assert.deepEqual(installed.map((p) => p.toLowerCase()).sort(), expected.map((p) => p.toLowerCase()).sort());
    for (const file of everyChoice)
      assert.ok(fs.readFileSync(path.join(game, 'Data', file)).equals(fs.readFileSync(path.join(archive, 'Data', file))));

    const ini = path.join(game, 'Data', settingsFile);
    if (choice.values) {
      assert.equal(fs.readFileSync(ini, 'latin1'), settingsText(choice.values));
      // The page says what the file holds.
      assert.match(option.description, new RegExp(`bNoFastTravelInInteriors = ${choice.values[0]} and ` +
        `bNoFastTravelOutsideShip = ${choice.values[1]}\\.`));
      assert.equal(wine(game, env('ORV_FOMOD_TOOL'), ['read']),
        `bNoFastTravelInInteriors = ${choice.values[0]}\nbNoFastTravelOutsideShip = ${choice.values[1]}\n`);
    } else {
      assert.doesNotMatch(option.description, /= (true|false)/);
    }
    assert.ok(option.description.length > 40, option.description);

    // The real DLL in the stand-in game, checked ashore in an interior and outside.
    fs.copyFileSync(env('ORV_STANDIN_GAME'), path.join(game, 'Starfield.exe'));
    fs.copyFileSync(env('ORV_STEAM_API'), path.join(game, 'steam_api64.dll'));
    const out = wine(game, 'Starfield.exe', ['--send', '0', '--check', '1:true:present:ashore:interior',
      '--check', '1:true:present:ashore:exterior']);
    const answer = (cell) => out.match(new RegExp(`^check 1:true:present:ashore:${cell} -> (true|false) `, 'm'))?.[1];
    const [interiors, outsideShip] = choice.values ?? [false, false];
    assert.equal(answer('interior'), String(!interiors && !outsideShip), out);
    assert.equal(answer('exterior'), String(!outsideShip), out);
    // A present file stays as installed; without one the plug-in writes its defaults.
    assert.equal(fs.readFileSync(ini, 'latin1'), settingsText(choice.values ?? [false, false]));
  });
}
