#!/usr/bin/python3
"""The page of qvx serve in headless Chromium (Selenium): a ZIP code typed
shows its city, a picked suggestion shows the city's ZIP codes, an uploaded
list is checked and its fixed copy downloaded, a radius search lists the ZIP
codes near one. A screenshot of each step goes
to the work folder.

usage: browser_test.py QVX INDEX WORK_DIR"""
import csv
import glob
import os
import shutil
import sys
import tempfile
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service as DriverService
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import WebDriverWait

from serve_fixture import Server, wait_for

QVX, INDEX, WORK = sys.argv[1:4]

LIST = ("zip,city,state\n"
        "90210,Beverly Hills,CA\n"
        "90210,Bevrly Hills,CA\n"
        "99999,Nowhere,ZZ\n")


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(QVX, INDEX, WORK)
        cls.profile = tempfile.mkdtemp(dir=WORK, prefix="chromium-")
        cls.downloads = os.path.join(WORK, "downloads")
        shutil.rmtree(cls.downloads, ignore_errors=True)
        os.makedirs(cls.downloads)
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run",
                     "--disable-dev-shm-usage", "--window-size=900,1200",
                     "--user-data-dir=" + cls.profile):
            options.add_argument(flag)
        options.add_experimental_option("prefs", {"download.default_directory": cls.downloads,
                                                  "download.prompt_for_download": False})
        cls.driver = webdriver.Chrome(service=DriverService("/usr/bin/chromedriver"), options=options)
        cls.driver.set_page_load_timeout(30)
        cls.wait = WebDriverWait(cls.driver, 15)
        cls.driver.get("http://127.0.0.1:%d/" % cls.server.port)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def shot(self, name):
        self.driver.save_screenshot(os.path.join(WORK, name + ".png"))

    def test_1_zip_box_answers_as_one_types(self):
        box = self.driver.find_element(By.ID, "zip")
        box.clear()
        box.send_keys("90210")
        self.wait.until(EC.text_to_be_present_in_element((By.ID, "zip-answer"), "BEVERLY HILLS, CA"))
        self.shot("1-zip")

    def test_2_city_suggestion_is_picked_with_the_keys(self):
        self.driver.find_element(By.ID, "state").send_keys("CA")
        city = self.driver.find_element(By.ID, "city")
        city.send_keys("beverly h")
        self.wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, "#city-list li")))
        self.shot("2-suggestions")
        city.send_keys(Keys.ARROW_DOWN, Keys.ENTER)
        self.wait.until(EC.text_to_be_present_in_element((By.ID, "city-answer"), "90210"))
        self.assertEqual(city.get_attribute("value"), "BEVERLY HILLS")
        self.shot("3-city")

    def test_3_list_is_checked_and_the_fixed_one_downloaded(self):
        path = os.path.join(WORK, "addresses.csv")
        with open(path, "w") as out:
            out.write(LIST)
        self.driver.find_element(By.ID, "list").send_keys(path)
        self.wait.until(EC.text_to_be_present_in_element((By.ID, "check-summary"),
                                                         "3 rows: 1 ok, 1 fixable, 1 invalid"))
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#check-table tbody tr")
        self.assertEqual(len(rows), 2)  # the problem rows
        self.shot("4-check")
        self.driver.find_element(By.ID, "download-fixed").click()
        fixed = os.path.join(self.downloads, "addresses-fixed.csv")
        self.assertTrue(wait_for(lambda: os.path.exists(fixed) and not glob.glob(fixed + ".*"), 15))
        with open(fixed) as answer:
            table = list(csv.DictReader(answer))
        self.assertEqual([r["city"] for r in table], ["Beverly Hills", "Beverly Hills", "Nowhere"])
        self.assertEqual([r["check_status"] for r in table], ["ok", "fixable", "invalid"])
        self.shot("5-downloaded")

    def test_4_radius_search_lists_the_near_zip_codes(self):
        status, near = self.server.get_json("/v1/near?zip=90210&radius=3")
        self.assertEqual(status, 200)
        expected = ", ".join("%s (%.2f mi)" % (z["zip"], z["distance"]) for z in near["zips"])
        box = self.driver.find_element(By.ID, "near-zip")
        box.clear()
        box.send_keys("90210")
        radius = self.driver.find_element(By.ID, "near-radius")
        radius.clear()
        radius.send_keys("3")
        self.driver.find_element(By.ID, "near-run").click()
        self.wait.until(EC.text_to_be_present_in_element((By.ID, "near-answer"), "90210 (0.00 mi)"))
        self.assertEqual(self.driver.find_element(By.ID, "near-answer").text, expected)
        box.clear()
        box.send_keys("9021x")
        self.driver.find_element(By.ID, "near-run").click()
        self.wait.until(EC.text_to_be_present_in_element((By.ID, "near-answer"), "not a ZIP code"))
        self.shot("6-near")


if __name__ == "__main__":
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"])
