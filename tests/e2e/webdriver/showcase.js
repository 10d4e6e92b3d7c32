// Drives the showcase through WebKitWebDriver with the selenium-webdriver client: a session,
// the title, a button pressed from a script, a bridge call from an asynchronous script, a
// screenshot and the session's end. node showcase.js DRIVER_URL LAUNCHER APP_DIR SCREENSHOT
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { Builder, By, until } = require('selenium-webdriver');

const [driverURL, launcher, app, screenshot] = process.argv.slice(2);

async function main() {
  const driver = await new Builder()
    .usingServer(driverURL)
    .withCapabilities({
      // WebKitWebDriver takes the browser's name to be the application's display name.
      browserName: 'Tavolin Showcase',
      'webkitgtk:browserOptions': { binary: launcher, args: ['run', app, '--automation'] },
    })
    .build();
  try {
    await driver.wait(async () => (await driver.getTitle()) === 'Tavolin Showcase', 20000);
    assert.match(await driver.getCurrentUrl(), /^app:\/\/localhost\/index\.html/);
    await driver.wait(until.elementTextIs(driver.findElement(By.id('bridge-state')), 'bridge ready'), 20000);

    // WebKitGTK's driver has no native input here (as the README says), so the
    // page presses the button itself.
    const button = await driver.findElement(By.css('#card-device .actions button'));
    await assert.rejects(button.click(), { name: 'UnsupportedOperationError' });
    await driver.executeScript('arguments[0].click();', button);
    const output = await driver.findElement(By.css('#card-device .output'));
    await driver.wait(until.elementTextContains(output, '"platform"'), 20000);
    const info = await driver.executeAsyncScript(
      'const done = arguments[arguments.length - 1];' +
        'tavolin.device.getInfo().then((info) => done(info), (error) => done({ error: String(error) }));');
    assert.equal(typeof info.uuid, 'string', JSON.stringify(info));

    // A screenshot shows the last frame the page drew: let it draw the answer first.
    await driver.executeAsyncScript(
      'const done = arguments[arguments.length - 1];' +
        'requestAnimationFrame(() => requestAnimationFrame(() => done()));');
    const png = Buffer.from(await driver.takeScreenshot(), 'base64');
    assert.equal(png.subarray(1, 4).toString(), 'PNG');
    fs.writeFileSync(screenshot, png);
  } catch (error) {
    // A failed step's error is the one to show.
    await driver.quit().catch(() => {});
    throw error;
  }
  // The session's end closes the application, and says so without an error.
  await driver.quit();
}

main().then(
  () => console.log('webdriver: PASS'),
  (error) => {
    console.error('webdriver: FAIL', error);
    process.exit(1);
  });
